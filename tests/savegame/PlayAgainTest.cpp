// Play again after a defeat: keys typed ahead of the answer stay in the keyboard buffer and reach
// the new game's title, as the BIOS buffer keeps them over the restart.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "../harness/GameHarness.h"
#include "platform/host/Typist.h"

namespace {

namespace fs = std::filesystem;

// Types its bursts of keys one burst at a time, each whole burst at once (keys typed ahead),
// when the typist's rule allows the next key. The run ends when the bursts are used up.
class BurstConsole final : public platform::Console {
public:
    explicit BurstConsole(std::deque<std::vector<std::string>> bursts) : bursts_(std::move(bursts)) {}
    void present(const platform::Frame&, platform::Nanos) override {}
    void pollKeyboard(platform::KeyBuffer& buffer, const platform::Frame&, platform::Nanos now) override {
        if (!buffer.empty() || !rule_.mayType(now)) return;
        if (bursts_.empty()) throw platform::EndOfRun{"script"};
        for (const std::string& key : bursts_.front()) buffer.push(key);
        bursts_.pop_front();
    }
    void keyTaken(const std::string&, platform::Nanos) override { rule_.keyTaken(); }
    void textOut(std::string_view) override {}

private:
    std::deque<std::vector<std::string>> bursts_;
    platform::TypistRule rule_;
};

TEST(PlayAgain, KeysTypedAheadOfTheAnswerReachTheNewTitle) {
    // A saved game without fuel: loaded, one move ends it.
    const fs::path driveC = testing_support::freshFolder("playagain");
    const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
    fs::create_directories(file.parent_path());
    std::vector<uint8_t> saved(13 * 128, 0);
    const int16_t values[] = {1, 300, 200, 0, 600, 35, 10, 2, 0, 0, 0, 0, 200};
    for (size_t n = 0; n < 13; ++n) saved[n * 128] = uint8_t(values[n]), saved[n * 128 + 1] = uint8_t(values[n] >> 8);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()), long(saved.size()));

    const std::string right = {'\0', char(77)};
    BurstConsole console({{"a"}, {"a"}, {"a"}, {"a"},  // title, instructions, briefing, date
                          {"1"}, {"y"}, {"a"},         // load, and the key after "GAME LOADED!"
                          {right},                     // the move that finds the tanks empty
                          {"y", "b"}});                // play again, and a key typed ahead
    std::vector<std::string> lines;
    platform::TraceWriter trace;
    trace.recordInto(&lines);
    platform::VirtualClock clock;
    platform::PcConfig config;
    config.dataDir = SPACE4_DATA_DIR_FOR_TESTS;
    config.driveC = driveC;
    config.soundHardware = false;
    platform::Pc pc(clock, console, trace, config);
    space4::Game game(pc, {1});
    try {
        game.run();
    } catch (const platform::EndOfRun&) {
    }

    const auto at = [&](const std::string& line, size_t from) {
        return size_t(std::find(lines.begin() + long(from), lines.end(), line) - lines.begin());
    };
    const size_t ending = at(testing_support::GameHarness::textLine(
                                 25, 355, 252, 240, "YOUR SHIP RAN OUT OF FUEL.  YOU STAY ADRIFT UNTIL"), 0);
    ASSERT_LT(ending, lines.size());
    const size_t answer = at("key y", ending);
    ASSERT_LT(answer, lines.size());
    const size_t title = at("picture title.pcx 0 0", answer);
    ASSERT_LT(title, lines.size()) << "no new title after the answer";
    EXPECT_LT(at("key b", title), lines.size()) << "the key typed ahead was thrown away";
}

}  // namespace
