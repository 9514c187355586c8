/*
 * Turns a volume setting into a linear factor, so 50 gives 1.5, and scales samples in place with
 * rounding and clamping.
 */
#include "platform/host/Gain.h"

#include <algorithm>
#include <cmath>

namespace platform {

double volumeGain(int volume) { return kFullVolumeGain * std::clamp(volume, 0, 100) / 100.0; }

void applyGain(int16_t* samples, size_t count, double gain) {
    if (gain == 1.0) return;
    for (size_t i = 0; i < count; ++i)
        samples[i] = int16_t(std::clamp(std::lround(samples[i] * gain), -32768L, 32767L));
}

}  // namespace platform
