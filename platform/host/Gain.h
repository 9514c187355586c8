#pragma once
// The player's volume as an amplitude factor, applied to 16-bit samples on their way out.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Amplitude at volume 100: the loudest tune and the explosion then peak just below full scale.
constexpr double kFullVolumeGain = 3.0;

// The amplitude factor of a volume setting 0..100.
double volumeGain(int volume);

// Multiplies the samples by gain, saturating at the 16-bit limits (never wrapping).
void applyGain(int16_t* samples, size_t count, double gain);

// The same products for a gain that stays, looked up: every 16-bit sample's result worked out
// once (128 KiB), for the audio thread, which otherwise spends more on the products than on
// the rest of its output stage.
class GainTable {
public:
    explicit GainTable(double gain);
    void apply(int16_t* samples, size_t count) const;

private:
    std::vector<int16_t> product_;  // by sample + 32768; empty for a gain of 1
};

}  // namespace platform
