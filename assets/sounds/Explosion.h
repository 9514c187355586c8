#pragma once
// A ship blowing up: the crack of the blast, a roaring burst whose brightness falls away, a long
// low rumble that rolls, and debris crackling and thudding as it dies down.
#include <cstdint>
#include <vector>

namespace sounds {

// Unsigned 8-bit mono samples (80h silence) at the given rate, the same for the same seed.
std::vector<uint8_t> explosion(double sampleRate, double seconds, uint32_t seed);

}  // namespace sounds
