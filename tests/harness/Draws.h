#pragma once
// Seeds chosen for the random draws a test needs, made as the game makes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "space4/Random.h"

namespace testing_support {

// The draws of the game's generator after seeding, as the game makes them.
struct Draws {
    space4::Random random;
    int roll(int n, int offset) { return int(random.real() * n + offset); }
};

// The first seed whose draws satisfy wanted.
inline uint64_t seedFor(const std::function<bool(Draws&)>& wanted) {
    for (uint64_t s = 1; s < 1'000'000; ++s) {
        Draws d;
        d.random.seed(s);
        if (wanted(d)) return s;
    }
    ADD_FAILURE() << "no seed gives the draws wanted";
    return 0;
}

// A seed whose next `moves` move rolls (1..100) start neither an encounter (3) nor an event (9).
inline uint64_t quietSeed(int moves = 1) {
    return seedFor([moves](Draws& d) {
        for (int i = 0; i < moves; ++i)
            if (const int roll = d.roll(100, 1); roll == 3 || roll == 9) return false;
        return true;
    });
}

}  // namespace testing_support
