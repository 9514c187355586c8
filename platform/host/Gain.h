#pragma once
// The player's volume as an amplitude factor, applied to 16-bit samples on their way out.
#include <cstddef>
#include <cstdint>

namespace platform {

// Amplitude at volume 100: the loudest tune and the explosion then peak just below full scale.
constexpr double kFullVolumeGain = 3.0;

// The amplitude factor of a volume setting 0..100.
double volumeGain(int volume);

// Multiplies the samples by gain, saturating at the 16-bit limits (never wrapping).
void applyGain(int16_t* samples, size_t count, double gain);

}  // namespace platform
