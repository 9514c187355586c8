#include "platform/host/Gain.h"

#include <algorithm>
#include <cmath>

namespace platform {

double volumeGain(int volume) { return kFullVolumeGain * std::clamp(volume, 0, 100) / 100.0; }

void applyGain(int16_t* samples, size_t count, double gain) {
    if (gain == 1.0) return;
    // Each product rounded to the nearest integer, halves away from 0, exactly as std::lround
    // rounds it, and saturated; without a library call per sample (a callback's worth of those
    // cost more than the rest of the output stage). Adding the half may itself round up, when
    // the product lies within an ulp below a half: the result then lies beyond the product's
    // half (r - 0.5 is exact, and so is the comparison) and is taken one back.
    for (size_t i = 0; i < count; ++i) {
        const double x = samples[i] * gain, magnitude = std::min(std::abs(x), 65536.0);
        int32_t r = int32_t(magnitude + 0.5);  // truncates toward 0
        r -= magnitude < double(r) - 0.5 ? 1 : 0;
        samples[i] = int16_t(std::clamp(x < 0 ? -r : r, -32768, 32767));
    }
}

GainTable::GainTable(double gain) {
    if (gain == 1.0) return;
    product_.resize(65536);
    for (int32_t i = 0; i < 65536; ++i) product_[size_t(i)] = int16_t(i - 32768);
    applyGain(product_.data(), product_.size(), gain);
}

void GainTable::apply(int16_t* samples, size_t count) const {
    if (product_.empty()) return;
    for (size_t i = 0; i < count; ++i) samples[i] = product_[size_t(int32_t(samples[i]) + 32768)];
}

}  // namespace platform
