#include "platform/host/web/SincResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr double kStopbandDb = 80.0;
constexpr double kPassbandShare = 0.9;  // of the stopband's edge

// The modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50 && term > 1e-12 * sum; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

SincResampler::SincResampler(double inputRate, double outputRate) {
    // Frequencies in cycles per input sample.
    const double stop = std::min(outputRate, inputRate) / 2.0 / inputRate;
    const double pass = kPassbandShare * stop;
    const double cutoff = (pass + stop) / 2.0;
    // Kaiser's estimates of the window's shape and the filter's length for the attenuation.
    const double beta = 0.1102 * (kStopbandDb - 8.7);
    const int length = int(std::ceil((kStopbandDb - 8.0) / (2.285 * 2.0 * std::numbers::pi * (stop - pass))));
    taps_ = length + (length & 1);
    const double half = taps_ / 2.0;

    table_.resize(size_t(kPhases + 1) * size_t(taps_));
    for (int p = 0; p <= kPhases; ++p) {
        float* row = &table_[size_t(p) * size_t(taps_)];
        double sum = 0.0;
        for (int k = 0; k < taps_; ++k) {
            // Tap k weighs the input sample k - (half - 1) places from the output's whole part.
            const double t = double(p) / kPhases + half - 1.0 - k;
            const double x = 2.0 * cutoff * t;
            const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double edge = t / half;
            const double window =
                edge * edge < 1.0 ? besselI0(beta * std::sqrt(1.0 - edge * edge)) / besselI0(beta) : 0.0;
            row[k] = float(2.0 * cutoff * sinc * window);
            sum += row[k];
        }
        for (int k = 0; k < taps_; ++k) row[k] = float(row[k] / sum);  // unity gain at 0 Hz
    }
    step_ = uint64_t(std::llround(inputRate / outputRate * 4294967296.0));
    // Silence before the first sample, so that the first output stands for input sample 0.
    history_.assign(size_t(taps_ / 2 - 1), 0.0f);
    position_ = 0;
}

void SincResampler::process(std::span<const int16_t> in, std::vector<int16_t>& out) {
    for (int16_t s : in) history_.push_back(float(s));
    for (;;) {
        const size_t whole = size_t(position_ >> 32);
        if (whole + size_t(taps_) > history_.size()) break;
        const uint32_t fraction = uint32_t(position_);
        const int phase = int(fraction >> (32 - 9));  // 9 bits: kPhases
        const float between = float(fraction & ((1u << (32 - 9)) - 1)) / float(1u << (32 - 9));
        const float* x = &history_[whole];
        float a = 0.0f, b = 0.0f;
        for (int k = 0; k < taps_; ++k) {
            a += x[k] * tap(phase, k);
            b += x[k] * tap(phase + 1, k);
        }
        const float y = a + (b - a) * between;
        out.push_back(int16_t(std::clamp(std::lround(y), -32768L, 32767L)));
        position_ += step_;
    }
    // The samples no later output needs go.
    const size_t used = std::min(size_t(position_ >> 32), history_.size());
    history_.erase(history_.begin(), history_.begin() + std::ptrdiff_t(used));
    position_ -= uint64_t(used) << 32;
}

}  // namespace platform
