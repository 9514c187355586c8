// The narrator in the window: what it hands speech-dispatcher's client library (a stand-in that
// writes each call down), its keys pressed as a player presses them, and the one line the
// program says where there is no speech.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../harness/Program.h"
#include "../harness/TempFolder.h"
#include "tests/window/WindowRig.h"

namespace {

namespace fs = std::filesystem;
using namespace window_rig;

std::vector<std::string> calls(const fs::path& log) { return testing_support::readLines(log); }

long indexOf(const std::vector<std::string>& lines, const std::string& line, long from = 0) {
    for (size_t i = size_t(from); i < lines.size(); ++i)
        if (lines[i] == line) return long(i);
    return -1;
}

// The call at or after from, once the game has made it; -1 if it never comes.
long waitForCall(const fs::path& log, const std::string& line, long from = 0) {
    long at = -1;
    waitUntil([&] { return (at = indexOf(calls(log), line, from)) >= 0; });
    return at;
}

TEST(WindowSpeech, TheNarratorSpeaksThroughSpeechDispatcherAndItsKeysNeverReachTheGame) {
    NEED_TOOLS();
    const fs::path home = testing_support::freshFolder("window-speech");
    const fs::path log = home / "speechd.log";
    Xvfb x;
    WindowGame game(x,
                    {"--seed", "1", "--nosound", "--speech", "on", "--speech-rate", "40", "--drive-c",
                     (home / "c").string()},
                    home.string(), "/dev/null",
                    {"LD_LIBRARY_PATH=" SPACE4_FAKE_SPEECHD_DIR, "SPACE4_FAKE_SPEECHD_LOG=" + log.string()});
    ASSERT_TRUE(game.waitForWindow());
    const long title = waitForCall(log, "say SPACE4 - A JASMINE GALAXY ADVENTURE");
    ASSERT_GE(title, 0);
    EXPECT_EQ(calls(log).front(), "rate 40");

    game.key("ctrl+s", {});
    const long status = waitForCall(log, "say TITLE SCREEN.", title);
    ASSERT_GE(status, 0);
    game.key("ctrl+r", {});
    const long again = waitForCall(log, "say SPACE4 - A JASMINE GALAXY ADVENTURE", status);
    ASSERT_GE(again, 0);
    // Neither key ended the title's wait: only the space brings the instructions.
    EXPECT_EQ(indexOf(calls(log), "say INSTRUCTIONS"), -1);
    game.key("space", {});
    const long instructions = waitForCall(log, "say INSTRUCTIONS", again);
    ASSERT_GE(instructions, 0);
    const auto all = calls(log);
    EXPECT_EQ(all[size_t(status) - 1], "cancel");        // what was being said gives way to the status
    EXPECT_EQ(all[size_t(instructions) - 1], "cancel");  // and to the news the space brings
}

TEST(WindowSpeech, WithoutSpeechDispatcherOneLineSaysWhyAndTheGamePlays) {
    NEED_TOOLS();
    const fs::path home = testing_support::freshFolder("window-nospeech");
    const fs::path output = home / "out.txt";
    Xvfb x;
    // An empty folder first on the library path, and a library of that name that is no library.
    fs::create_directories(home / "lib");
    std::ofstream(home / "lib" / "libspeechd.so.2") << "not a library";
    WindowGame game(x, {"--seed", "1", "--nosound", "--speech", "on", "--drive-c", (home / "c").string()},
                    home.string(), output.string(), {"LD_LIBRARY_PATH=" + (home / "lib").string()});
    ASSERT_TRUE(game.waitForWindow());
    std::string said;
    waitUntil([&] { return (said = testing_support::slurp(output)).find('\n') != std::string::npos; });
    EXPECT_EQ(said.rfind("space4: no speech: speech-dispatcher's client library is not installed (", 0), 0u)
        << said;
    // One line of the program's own (the text screen's "Soundcard not detected!" aside).
    size_t own = 0;
    for (size_t at = said.find("space4: "); at != std::string::npos; at = said.find("space4: ", at + 1))
        ++own;
    EXPECT_EQ(own, 1u) << said;
    game.close();
    EXPECT_EQ(game.waitForExit(), 0);
}

}  // namespace
