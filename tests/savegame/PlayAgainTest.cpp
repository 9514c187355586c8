// Play again after a defeat: keys typed ahead of the answer stay in the keyboard buffer and reach
// the new game's title, as the BIOS buffer keeps them over the restart.
#include <gtest/gtest.h>

#include <fstream>

#include "../harness/BurstConsole.h"
#include "../harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kRightKey;

TEST(PlayAgain, KeysTypedAheadOfTheAnswerReachTheNewTitle) {
    // A saved game without fuel: loaded, one move ends it.
    const fs::path driveC = testing_support::freshFolder("playagain");
    const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
    fs::create_directories(file.parent_path());
    std::vector<uint8_t> saved(13 * 128, 0);
    const int16_t values[] = {1, 300, 200, 0, 600, 35, 10, 2, 0, 0, 0, 0, 200};
    for (size_t n = 0; n < 13; ++n)
        saved[n * 128] = uint8_t(values[n]), saved[n * 128 + 1] = uint8_t(values[n] >> 8);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.data()), long(saved.size()));

    const auto run = testing_support::playBursts({{"a"},
                                                  {"a"},
                                                  {"a"},
                                                  {"a"},  // title, instructions, briefing, date
                                                  {"1"},
                                                  {"y"},
                                                  {"a"},        // load, and the key after "GAME LOADED!"
                                                  {kRightKey},  // the move that finds the tanks empty
                                                  {"y", "b"}},  // play again, and a key typed ahead
                                                 1, driveC);
    const auto at = [&](const std::string& line, size_t from) { return run.at(line, from); };
    const auto& lines = run.lines;
    const size_t ending = at(testing_support::GameHarness::textLine(
                                 25, 355, 252, 240, "YOUR SHIP RAN OUT OF FUEL.  YOU STAY ADRIFT UNTIL"),
                             0);
    ASSERT_LT(ending, lines.size());
    const size_t answer = at("key y", ending);
    ASSERT_LT(answer, lines.size());
    const size_t title = at("picture title.pcx 0 0", answer);
    ASSERT_LT(title, lines.size()) << "no new title after the answer";
    EXPECT_LT(at("key b", title), lines.size()) << "the key typed ahead was thrown away";
}

}  // namespace
