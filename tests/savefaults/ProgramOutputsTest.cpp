// The program's own outputs and inputs as a user meets them from the shell: an output that cannot
// be written whole is said and fails the run; a recording may go to standard output; a key script
// file that never ends or holds a monstrous token gives one short error; and a whole game plays
// on a small stack.
#include <gtest/gtest.h>

#include <fstream>

#include "../harness/Program.h"

namespace {

namespace fs = std::filesystem;

using testing_support::launchProgram;
using testing_support::ProgramRun;

// The program headless, with the options as a user would type them; its own trace and state are
// left to what the options say.
ProgramRun launch(std::vector<std::string> args, testing_support::LaunchOptions o = {}) {
    args.insert(args.begin(), "--headless");
    o.headless = false;
    return launchProgram(std::move(args), o);
}

const std::vector<std::string> kShortGame = {"--seed", "3", "--keys", "<space*4> <right*20> <esc> y"};

TEST(ProgramOutputs, AnOutputToAFullDiskIsSaidAndFailsTheRun) {
    const struct {
        const char* option;
        const char* said;
    } cases[] = {
        {"--trace", "cannot write the trace to /dev/full: No space left on device"},
        {"--state", "cannot write the state to /dev/full: No space left on device"},
        {"--screenshot", "cannot write the screenshot /dev/full"},
        {"--audio-out", "cannot write audio to /dev/full: No space left on device"},
        {"--record", "cannot write the recording to /dev/full: No space left on device"},
    };
    ASSERT_EQ(launch(kShortGame).status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        auto args = kShortGame;
        args.insert(args.end(), {c.option, "/dev/full"});
        const ProgramRun r = launch(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

// "-" is standard output, as for the trace: the recording alone, which replays the same game.
TEST(ProgramOutputs, ARecordingToStandardOutputReplays) {
    auto args = kShortGame;
    args.insert(args.end(), {"--nosound", "--record", "-"});  // "Soundcard not detected!" is not in it
    const ProgramRun recorded = launch(args);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_EQ(recorded.out.rfind("<version ", 0), 0u) << recorded.out;
    EXPECT_EQ(recorded.out.find("Soundcard"), std::string::npos) << recorded.out;
    const fs::path file = testing_support::freshFolder("stdout") / "rec.txt";
    std::ofstream(file) << recorded.out;
    const ProgramRun replayed = launch({"--keys-file", file.string(), "--trace", "-"});
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_NE(replayed.out.find("\nend quit\n"), std::string::npos) << replayed.out;

    args.insert(args.end(), {"--trace", "-"});
    const ProgramRun both = launch(args);
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "space4: --trace - and --record - cannot both write to standard output\n");
}

TEST(ProgramOutputs, AKeyScriptFileThatNeverEndsIsRefused) {
    const ProgramRun r = launch({"--keys-file", "/dev/zero"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the key script /dev/zero is longer than 16 MiB"), std::string::npos) << r.err;
}

TEST(ProgramOutputs, ABadTokenIsShownCutShort) {
    const fs::path script = testing_support::freshFolder("token") / "keys.txt";
    std::ofstream(script) << "a <" << std::string(1'000'000, 'x') << "\n";
    const ProgramRun r = launch({"--keys-file", script.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_LT(r.err.size(), 200u) << r.err.substr(0, 200);
    EXPECT_NE(r.err.find("'<xxxxxxx"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(1000001 characters)"), std::string::npos) << r.err;
}

// Launch, the introduction, a save and a load, a long flight with many encounters and fights,
// the ship lost, the crew evacuated, play again, the new title, another save and load, and quit,
// on a stack of the given size, with every output of a headless run written.
void expectAWholeGameOnAStackOf(size_t kib) {
    const fs::path dir = testing_support::freshFolder("stack");
    std::string keys = "a a a a 2 y <space> 1 y <space>";
    for (int i = 0; i < 30; ++i)
        keys += " <right*25> a l l p l l l <down*25> e a l p l <left*25> h a l l <up*25> a l p";
    keys += " y y a a a a <right*3> 2 y <space> 1 y <space> <esc> y";
    std::ofstream(dir / "keys.txt") << keys;
    const fs::path trace = dir / "trace.txt";
    testing_support::LaunchOptions small;
    small.stackKiB = kib;
    const ProgramRun r =
        launch({"--seed", "5", "--keys-file", (dir / "keys.txt").string(), "--trace", trace.string(),
                "--state", (dir / "state.txt").string(), "--audio-out", (dir / "sound.wav").string(),
                "--screenshot", (dir / "shot.png").string(), "--record", (dir / "rec.txt").string()},
               small);
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto count = [&](const std::string& l) { return std::count(lines.begin(), lines.end(), l); };
    EXPECT_GT(count("text 25 355 252 240 \"THE ENEMY SHIP IS FIRING THEIR WEAPONS!\""), 5);
    EXPECT_EQ(count("text 10 350 252 0 \"WOULD YOU LIKE TO EXPLORE THE FRONTIER AGAIN?  (Y/N)\""), 1);
    EXPECT_EQ(count("picture title.pcx 0 0"), 2);
    EXPECT_EQ(count("text 25 355 252 240 \"GAME SAVED.         \""), 2);
    EXPECT_EQ(count("text 25 355 252 240 \"GAME LOADED!\""), 2);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "end quit");
}

TEST(ProgramOutputs, AWholeGamePlaysOnA256KiBStack) { expectAWholeGameOnAStackOf(256); }

// No buffer and no record of the game is kept on the stack: a thread's or a browser's is small.
TEST(ProgramOutputs, AWholeGamePlaysOnA64KiBStack) { expectAWholeGameOnAStackOf(64); }

}  // namespace
