#include "platform/host/Gain.h"

#include <algorithm>
#include <cmath>

namespace platform {

double volumeGain(int volume) { return kFullVolumeGain * std::clamp(volume, 0, 100) / 100.0; }

namespace {

// x rounded to the nearest integer, halves away from 0, exactly as std::lround rounds it, for
// |x| < 2^31, without its library call (a callback's worth of them costs more than the rest of
// the output stage). Adding the half may itself round up, when x lies within an ulp below a
// half: the result then lies beyond x's half (r - 0.5 is exact, and so is the comparison) and is
// taken one back.
int64_t roundHalfAway(double x) {
    if (x < 0) return -roundHalfAway(-x);
    int64_t r = int64_t(x + 0.5);  // truncates toward 0
    if (x < double(r) - 0.5) --r;
    return r;
}

}  // namespace

void applyGain(int16_t* samples, size_t count, double gain) {
    if (gain == 1.0) return;
    for (size_t i = 0; i < count; ++i)
        samples[i] = int16_t(std::clamp<int64_t>(roundHalfAway(samples[i] * gain), -32768, 32767));
}

}  // namespace platform
