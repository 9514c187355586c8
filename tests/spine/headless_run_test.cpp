// The program as a player meets it: launched headless, a few moves, the quit prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "../harness/Program.h"

namespace {

using testing_support::launchProgram;
using testing_support::ProgramRun;

TEST(HeadlessRun, LaunchMovesAndQuits) {
    // Four keys through the introduction, three moves right, one left, the quit prompt: "N" goes
    // back, Esc again and "Y" ends the program.
    ProgramRun r =
        launchProgram({"--nosound", "--seed", "11", "--keys", "a b c d <right*3> <left> <esc> n <esc> y"});
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back(), "end quit");
    EXPECT_EQ(r.trace[r.trace.size() - 3], "mode text");
    EXPECT_EQ(r.trace[r.trace.size() - 2], "stopmusic");  // the sound is shut down after text mode
    EXPECT_GE(r.indexOf("print \"Soundcard not detected!\""), 0);
    const long map = r.indexOf("picture galaxy.pcx 0 0");
    ASSERT_GE(map, 0);
    EXPECT_GE(r.indexOf("text 256 460 240 254 \"X: 870 Y:  620 \""), map);
    EXPECT_GE(r.indexOf("text 25 355 252 240 \"QUIT GAME (Y/N)\""), 0);
    // Launch costs one move, the four moves four more (unless an episode interrupted them).
    EXPECT_EQ(r.field("shipX"), "372");
    EXPECT_EQ(r.field("fuel"), "995");
}

TEST(HeadlessRun, ABadKeyScriptStopsBeforeTheGame) {
    // Early or after a long run of good keys: refused whole, with the token and its byte position.
    std::string longScript;
    for (int i = 0; i < 200'000; ++i) longScript += "<right> ";
    struct Case {
        std::string keys, message;
    };
    for (const Case& c : {Case{"a <nonsense> b", "unknown key name at position 2: '<nonsense>'"},
                          Case{longScript + "<wait x>", "bad wait count at position 1600000: '<wait x>'"},
                          Case{longScript + "<a*800001>", "more than 1000000 steps at position 1600000"}}) {
        // As a file: one argument may not be this long.
        testing_support::LaunchOptions where;
        where.folder = testing_support::freshFolder("bad-script");
        std::ofstream(where.folder / "keys") << c.keys;
        ProgramRun r = launchProgram({"--keys-file", (where.folder / "keys").string()}, where);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_TRUE(r.trace.empty()) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace

namespace {

TEST(WindowedRun, WithoutADisplayTheMachineHasNoVgaAndTheProgramSaysSo) {
    testing_support::LaunchOptions windowed;
    windowed.headless = false;
    // No runtime folder either, as under a bare ssh or in a container: no window system can be
    // reached, and the one line says why, with nothing from the libraries that looked for one.
    windowed.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR",
                         "SDL_VIDEODRIVER"};
    windowed.setEnv = {"SDL_AUDIODRIVER=dummy"};
    for (bool card : {false, true}) {
        const ProgramRun r = launchProgram(
            card ? std::vector<std::string>{} : std::vector<std::string>{"--nosound"}, windowed);
        EXPECT_EQ(r.status, 1);
        const std::string& text = r.out;
        const std::string& errors = r.err;
        EXPECT_NE(text.find("VGA required"), std::string::npos) << text;
        // The display is what is missing; a card is not said to be missing as well.
        EXPECT_EQ(text.find("Soundcard not detected!") == std::string::npos, card) << text;
        EXPECT_NE(errors.find("--headless"), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind("space4: no display", 0), 0u) << errors;
    }
}

}  // namespace
