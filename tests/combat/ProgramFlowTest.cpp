// The real program, headless: a new game whose first move meets a ship that wins the fight, and
// the captain who declines to play again.
#include "tests/combat/CombatRig.h"
#include "tests/harness/Program.h"

namespace combat_tests {
namespace {

TEST(Program, LostFightDeclinedReplayEndsInTextMode) {
    const uint64_t seed = seedFor([](Draws& d) { return d.roll(100, 1) == 3 && d.roll(7, 1) == Qwerm; });
    std::string keys = "x x x x a";
    for (int i = 0; i < 6; ++i) keys += " l <space> <space>";
    keys += " l <space> n n";
    const auto run = testing_support::launchProgram(
        {"--nosound", "--seed", std::to_string(seed), "--data", DataFolder::path().string(), "--keys", keys});
    EXPECT_EQ(run.status, 0) << run.err;

    const auto& lines = run.trace;
    ASSERT_GE(lines.size(), 4u);
    const std::vector<std::string> tail = {"key n", "mode text", "stopmusic", "end lose"};
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), tail);
    EXPECT_TRUE(run.has(text(355, "WE HAVE ENCOUNTERED A Q'WERM SHIP.")));
    EXPECT_TRUE(run.has(text(220, "WITH ONE FINAL BLAST YOU HERE A DEAFENING NOISE. THE SHIP", 10, 252, 0)));
    EXPECT_TRUE(run.has(text(350, "WOULD YOU LIKE TO EXPLORE THE FRONTIER AGAIN?  (Y/N)", 10, 252, 0)));
    EXPECT_EQ(run.field("raceName"), "Q'WERM");
    fs::remove_all(run.folder);
}

}  // namespace
}  // namespace combat_tests
