// A short random play: whole games typed by the random typist, the state checked at every key;
// the long one is tools/randomplay (space4-randomplay).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/host/KeyScript.h"
#include "tools/randomplay/RandomPlay.h"

namespace {

randomplay::RunReport play(uint64_t seed, int64_t keys) {
    randomplay::RunOptions o;
    o.seed = seed;
    o.keys = keys;
    o.dataDir = SPACE4_DATA_DIR_FOR_TESTS;
    return randomplay::playRun(o);
}

TEST(RandomPlay, TwentyThousandKeysMeetOnlyStatesTheGameAllows) {
    int64_t taken = 0;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        const randomplay::RunReport r = play(seed, 5000);
        for (const std::string& f : r.faults) ADD_FAILURE() << f;
        EXPECT_EQ(r.keysTyped, 5000);
        // Every key is taken: no launch ended in an error or took nothing.
        EXPECT_EQ(r.keysTaken, r.keysTyped);
        EXPECT_EQ(r.endings.count("error"), 0u);
        EXPECT_GE(r.games, 1);
        taken += r.keysTaken;
    }
    EXPECT_EQ(taken, 20000);
}

TEST(RandomPlay, TheStackStaysAsDeepAsItWasForALongerGame) {
    // Fights, prompts and play again unwind or loop; none of them nests deeper the longer the
    // play goes.
    const size_t shortRun = play(11, 1000).stackMostBytes;
    const size_t longRun = play(11, 12000).stackMostBytes;
    EXPECT_GT(shortRun, 0u);
    EXPECT_LE(longRun, shortRun + 4096);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // freed memory waits in the sanitizer's quarantine
#else
constexpr bool kSanitized = false;
#endif

TEST(RandomPlay, ManyGamesInOneProcessHoldNoMoreMemoryThanOne) {
    if (kSanitized) GTEST_SKIP() << "the address sanitizer keeps freed memory for a while";
    const long afterOne = play(21, 3000).rssEndKb;
    long last = 0;
    for (uint64_t seed = 22; seed <= 25; ++seed) last = play(seed, 3000).rssEndKb;
    EXPECT_LE(last - afterOne, 1024) << "kB";
}

TEST(RandomPlay, ASeedPlaysTheSameGameEveryTime) {
    EXPECT_EQ(play(5, 3000).traceHash, play(5, 3000).traceHash);
    EXPECT_NE(play(5, 3000).traceHash, play(6, 3000).traceHash);
}

TEST(RandomPlay, TheTypistsScriptReadsAndTypesTheKeysAskedFor) {
    for (int64_t keys : {1, 17, 5000}) {
        platform::ScriptError error;
        const auto steps = platform::parseKeyScript(randomplay::randomKeyScript(3, keys), &error);
        ASSERT_TRUE(steps) << error.message << " at " << error.token;
        EXPECT_EQ(std::count_if(steps->begin(), steps->end(), [](const auto& s) { return !s.key.empty(); }),
                  keys);
    }
    EXPECT_EQ(randomplay::randomKeyScript(3, 200), randomplay::randomKeyScript(3, 200));
}

}  // namespace
