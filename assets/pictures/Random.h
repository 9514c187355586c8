#pragma once
// The generator's own random numbers, so that every build draws the same pictures whatever the
// standard library: SplitMix64, seeded per picture.
#include <cmath>
#include <cstdint>

namespace art {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float real() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * real(); }
    int below(int n) { return static_cast<int>(real() * static_cast<float>(n)); }
    // Roughly normal, from the sum of four uniforms. The draws are summed one statement at a
    // time: C++ leaves the order of the operands of one expression open, and floats do not
    // add associatively, so one sum of four calls differs from compiler to compiler.
    float normal() {
        float sum = real();
        for (int i = 1; i < 4; ++i) sum += real();
        return (sum - 2.0f) * 1.7320508f;
    }

private:
    uint64_t state_;
};

// A stateless hash of integer coordinates to [0, 1), for procedural detail.
inline float hash01(int32_t a, int32_t b = 0, int32_t c = 0, uint32_t seed = 0) {
    uint64_t h = static_cast<uint32_t>(a) * 0x8DA6B343ull ^ static_cast<uint32_t>(b) * 0xD8163841ull ^
                 static_cast<uint32_t>(c) * 0xCB1AB31Full ^ (static_cast<uint64_t>(seed) << 32);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<float>(h >> 40) / static_cast<float>(1ull << 24);
}

}  // namespace art
