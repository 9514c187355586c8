#pragma once
// The game's one random generator: uniform reals in [0, 1). Its state is fixed at program start
// (so what is drawn before the first seeding is the same at every launch) and seeded at each new
// game.
#include <cstdint>

namespace space4 {

class Random {
public:
    void seed(uint64_t s) {
        state_ = s * 2 + 1;
        next();
    }
    double real() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // 53 bits

private:
    // PCG-style 64-bit LCG with an output mix (splitmix finaliser): fast, well spread.
    uint64_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t state_ = 0x853C49E6748FEA9Bull;
};

}  // namespace space4
