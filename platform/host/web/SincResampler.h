#pragma once
// A band-limited rate converter for the page's sound: the chip's samples to the audio output's
// own rate, so that the browser converts nothing (its own converter, where one is measurable,
// interpolates linearly and leaves aliases a few dB down). A windowed-sinc filter (Kaiser window)
// whose stopband begins at the lower of the two Nyquist frequencies and holds everything there
// and above at least 80 dB down; its passband reaches 90 % of that frequency.
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class SincResampler {
public:
    SincResampler(double inputRate, double outputRate);

    // Appends to out every output sample that the input so far determines.
    void process(std::span<const int16_t> in, std::vector<int16_t>& out);

    int taps() const { return taps_; }
    // How far the output lags behind the input, in input samples.
    double delay() const { return taps_ / 2.0 - 1.0; }

private:
    static constexpr int kPhases = 512;  // fractional positions tabled; between two, interpolated

    float tap(int phase, int k) const { return table_[size_t(phase) * size_t(taps_) + size_t(k)]; }

    int taps_ = 0;
    std::vector<float> table_;  // (kPhases + 1) rows of taps_ coefficients
    uint64_t step_ = 0;         // input samples per output sample, 32.32 fixed point
    uint64_t position_ = 0;     // the next output's place in history_, 32.32 fixed point
    std::vector<float> history_;
};

}  // namespace platform
