// Keys typed ahead, as a quick or impatient player types them: which waits keep them, which
// throw them away, what the keyboard buffer holds, and what a prompt takes and leaves.
#include <gtest/gtest.h>

#include <fstream>

#include "../harness/BurstConsole.h"
#include "../harness/Draws.h"

namespace {

using testing_support::Bursts;
using testing_support::kRightKey;
using testing_support::playBursts;

const std::vector<std::string> kIntroduction = {"a"};  // each of the four screens takes one key

Bursts introductionThen(Bursts more) {
    Bursts b(4, kIntroduction);
    b.insert(b.end(), more.begin(), more.end());
    return b;
}

std::vector<std::string> times(size_t n, const std::string& key) { return std::vector<std::string>(n, key); }

// flushKeys reads keys only while lastKey holds one; waitForKey flushes first, so it keeps the
// keys typed ahead only when lastKey is empty on entry.
TEST(TypeAhead, AWaitKeepsTheKeysTypedAheadOnlyWhenLastKeyIsEmpty) {
    struct Case {
        const char* routine;
        const char* lastKey;
        const char* nextKey;  // the key read after the routine ("" for a wait: the one it ended on)
    };
    const Case cases[] = {
        {"flushKeys", "", "p"},
        {"flushKeys", "x", "r"},
        {"waitForKey", "", "p"},
        {"waitForKey", "x", "r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.routine) + " with lastKey \"" + c.lastKey + "\"");
        std::string next, left;
        playBursts({{"x", "p", "q"}, {"r"}}, 1, {}, [&](space4::Game& g) {
            do g.readKey();  // until the burst is in: "x" taken, "p" and "q" waiting
            while (g.state.lastKey.empty());
            g.state.lastKey = c.lastKey;
            if (std::string(c.routine) == "flushKeys") {
                g.flushKeys();
                left = g.state.lastKey;
                do g.readKey();
                while (g.state.lastKey.empty());
            } else {
                g.waitForKey();
            }
            next = g.state.lastKey;
        });
        EXPECT_EQ(next, c.nextKey);
        EXPECT_EQ(left, "");
    }
}

TEST(TypeAhead, EachScreenOfTheIntroductionTakesOneKeyAndThrowsAwayTheRest) {
    // The title's wait begins with lastKey empty and keeps what follows "a"; the instructions'
    // wait begins with "a" in lastKey and throws "b" and "c" away.
    const auto run = playBursts({{"a", "b", "c"}, {"d"}, {"e"}, {"f"}});
    const auto first = [&](const std::string& prefix) {
        for (size_t i = 0; i < run.lines.size(); ++i)
            if (run.lines[i].rfind(prefix, 0) == 0) return i;
        return run.lines.size();
    };
    const size_t instructions = first("text 115 300 "), briefing = first("text 5 0 4 0 "),
                 date = first("text 153 220 "), map = first("picture galaxy.pcx");
    ASSERT_LT(map, run.lines.size());
    EXPECT_LT(run.at("key a"), instructions);
    EXPECT_LT(instructions, run.at("key b"));
    EXPECT_LT(run.at("key c"), run.at("key d"));
    EXPECT_LT(run.at("key d"), briefing) << "a key typed ahead ended the instructions";
    EXPECT_LT(briefing, run.at("key e"));
    EXPECT_LT(run.at("key e"), date);
    EXPECT_LT(run.at("key f"), map);
}

TEST(TypeAhead, AMoveOnTheMapThrowsAwayTheKeysTypedMeanwhileAndTheShipsViewKeepsFifteen) {
    const uint32_t seed = uint32_t(testing_support::quietSeed(20));
    struct Case {
        const char* what;
        Bursts bursts;
        int16_t shipX;
    };
    const Case cases[] = {
        {"on the map", introductionThen({times(5, kRightKey)}), 371},
        {"in the ship's view", introductionThen({{" "}, times(5, kRightKey)}), 375},
        // The BIOS buffer holds 15 keys: the 16th to the 20th find it full and are lost.
        {"in the ship's view, 20 at once", introductionThen({{" "}, times(20, kRightKey)}), 385},
    };
    for (const Case& c : cases) {
        const auto run = playBursts(c.bursts, seed);
        EXPECT_EQ(run.state.shipX, c.shipX) << c.what;
        EXPECT_EQ(run.state.fuel, 999 - (c.shipX - 370)) << c.what;
    }
}

TEST(TypeAhead, APromptIgnoresOtherKeysAndLeavesWhatFollowsItsAnswer) {
    const uint32_t seed = uint32_t(testing_support::quietSeed(5));
    // "N": the keys after it stay in the buffer and move the ship in the ship's view.
    const auto no =
        playBursts(introductionThen({{" "}, {"\x1b"}, {"x", kRightKey, "n", kRightKey, kRightKey}}), seed);
    EXPECT_EQ(no.state.shipX, 372) << "the right key before the answer is no move; the two after it are";
    EXPECT_LT(no.at("key n"), no.at("picture SPACE.PCX 160 20"));

    // "Y" to save: "GAME SAVED." waits with the answer in lastKey, so it throws away "w"; "z"
    // ends it.
    const auto yes = playBursts(introductionThen({{" "}, {"2"}, {"q", kRightKey, "y", "w"}, {"z"}}), seed);
    const size_t saved = yes.at("text 25 355 252 240 \"GAME SAVED.         \"");
    ASSERT_LT(saved, yes.lines.size());
    EXPECT_LT(yes.at("key w", saved), yes.at("key z", saved));
    EXPECT_LT(yes.at("key z", saved), yes.at("picture SPACE.PCX 160 20", saved)) << "\"w\" ended GAME SAVED.";
    std::ifstream file(yes.driveC / "vellicor" / "kestrium" / "save.gam", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_EQ(bytes.size(), 1538u);
    EXPECT_EQ(uint8_t(bytes[128]) | uint8_t(bytes[129]) << 8, 370)
        << "the right key at the prompt moved the ship";
    EXPECT_EQ(yes.state.shipX, 370);
}

}  // namespace
