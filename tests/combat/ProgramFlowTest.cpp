// The real program, headless: a new game whose first move meets a ship that wins the fight, and
// the captain who declines to play again.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/combat/CombatRig.h"

namespace combat_tests {
namespace {

std::vector<std::string> readLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(Program, LostFightDeclinedReplayEndsInTextMode) {
    const uint64_t seed = seedFor([](Draws& d) { return d.roll(100, 1) == 3 && d.roll(7, 1) == Qwerm; });
    std::string keys = "x x x x a";
    for (int i = 0; i < 6; ++i) keys += " l <space> <space>";
    keys += " l <space> n n";
    const fs::path folder = testing_support::freshFolder("program");
    const fs::path trace = folder / "trace.txt", state = folder / "state.txt";
    const std::string command = std::string(SPACE4_BINARY) + " --headless --nosound --seed " + std::to_string(seed) +
                                " --data '" + DataFolder::path().string() + "' --drive-c '" +
                                (folder / "c").string() + "' --keys '" + keys + "' --trace '" + trace.string() +
                                "' --state '" + state.string() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const auto lines = readLines(trace);
    ASSERT_GE(lines.size(), 4u);
    const std::vector<std::string> tail = {"key n", "mode text", "stopmusic", "end lose"};
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), tail);
    const auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has(text(355, "WE HAVE ENCOUNTERED A Q'WERM SHIP.")));
    EXPECT_TRUE(has(text(220, "WITH ONE FINAL BLAST YOU HERE A DEAFENING NOISE. THE SHIP", 10, 252, 0)));
    EXPECT_TRUE(has(text(350, "WOULD YOU LIKE TO EXPLORE THE FRONTIER AGAIN?  (Y/N)", 10, 252, 0)));

    const auto fields = readLines(state);
    EXPECT_NE(std::find(fields.begin(), fields.end(), "raceName=Q'WERM"), fields.end());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace combat_tests
