#pragma once
// The last stage of the sound before the speaker: the player's volume and, where the audio
// device runs at another rate than the chip's 49,716 Hz, a band-limited resampler. Shared by
// every host that plays sound on a real device.
//
// The resampler is libsoxr at 16-bit quality (stop band beyond 96 dB, so nothing above the
// device's Nyquist frequency folds back audibly), with minimum phase to keep its delay to
// a few milliseconds.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host/Gain.h"

struct soxr;

namespace platform {

class AudioOutput {
public:
    // Renders count samples at the input rate into the buffer given.
    using Source = std::function<void(int16_t* samples, size_t count)>;

    AudioOutput(double inputRate, double outputRate, double gain, Source source);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Fills out with frames samples at the output rate.
    void produce(int16_t* out, size_t frames);
    // Whether the output is 0 for as long as the source gives 0: the resampler has been fed 0
    // for longer than its filter reaches back. Until the source gives sound again, produce()
    // may then be left out (the output written as 0), with nothing lost or shifted but time.
    bool atRest() const { return quietInput_ >= kFilterReach; }
    // The resampler's delay, in seconds (0 without one).
    double delay() const;
    bool resampling() const { return resampler_ != nullptr; }

private:
    static size_t input(void* self, const void** data, size_t requested);
    void countQuiet(const int16_t* samples, size_t n);
    // Input samples beyond the filter's reach at the chip's rate: libsoxr's 16-bit filters at
    // these ratios are a few hundred taps long.
    static constexpr size_t kFilterReach = 4096;

    double gain_;
    std::optional<GainTable> directGain_;  // the samples' way out where nothing resamples them
    Source source_;
    soxr* resampler_ = nullptr;
    double outputRate_;
    std::vector<int16_t> in_;
    std::vector<float> out_;
    size_t quietInput_ = 0;  // the trailing run of 0 samples the source gave
};

}  // namespace platform
