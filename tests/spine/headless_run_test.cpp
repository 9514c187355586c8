// The program as a player meets it: launched headless, a few moves, the quit prompt.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "../harness/TempFolder.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::vector<std::string> trace;
    std::string state;
};

ProgramRun launch(const std::string& args) {
    auto dir = testing_support::freshFolder("run");
    const std::string trace = (dir / "trace.txt").string(), state = (dir / "state.txt").string();
    const std::string cmd = std::string(SPACE4_BINARY) + " --headless --drive-c " + (dir / "c").string() +
                            " --trace " + trace + " --state " + state + " " + args + " > /dev/null 2>&1";
    ProgramRun r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream t(trace);
    for (std::string line; std::getline(t, line);) r.trace.push_back(line);
    std::ifstream s(state);
    std::stringstream ss;
    ss << s.rdbuf();
    r.state = ss.str();
    return r;
}

long indexOf(const ProgramRun& r, const std::string& line) {
    for (size_t i = 0; i < r.trace.size(); ++i)
        if (r.trace[i] == line) return long(i);
    return -1;
}

TEST(HeadlessRun, LaunchMovesAndQuits) {
    // Four keys through the introduction, three moves right, one left, the quit prompt: "N" goes
    // back, Esc again and "Y" ends the program.
    ProgramRun r = launch("--nosound --seed 11 --keys 'a b c d <right*3> <left> <esc> n <esc> y'");
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back(), "end quit");
    EXPECT_EQ(r.trace[r.trace.size() - 3], "mode text");
    EXPECT_EQ(r.trace[r.trace.size() - 2], "stopmusic");  // the sound is shut down after text mode
    EXPECT_GE(indexOf(r, "print \"Soundcard not detected!\""), 0);
    const long map = indexOf(r, "picture galaxy.pcx 0 0");
    ASSERT_GE(map, 0);
    EXPECT_GE(indexOf(r, "text 256 460 240 254 \"X: 870 Y:  620 \""), map);
    EXPECT_GE(indexOf(r, "text 25 355 252 240 \"QUIT GAME (Y/N)\""), 0);
    // Launch costs one move, the four moves four more (unless an episode interrupted them).
    EXPECT_NE(r.state.find("shipX=372\n"), std::string::npos) << r.state;
    EXPECT_NE(r.state.find("fuel=995\n"), std::string::npos) << r.state;
}

TEST(HeadlessRun, ABadKeyScriptStopsBeforeTheGame) {
    ProgramRun r = launch("--keys 'a <nonsense> b'");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.trace.empty());
}

}  // namespace

namespace {

TEST(WindowedRun, WithoutADisplayTheMachineHasNoVgaAndTheProgramSaysSo) {
    auto dir = testing_support::freshFolder("novga");
    const std::string out = (dir / "out").string(), err = (dir / "err").string();
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " +
                            std::string(SPACE4_BINARY) + " --nosound --drive-c " + (dir / "c").string() + " > " + out +
                            " 2> " + err;
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    std::ifstream o(out), e(err);
    const std::string text((std::istreambuf_iterator<char>(o)), {}), errors((std::istreambuf_iterator<char>(e)), {});
    EXPECT_NE(text.find("VGA required"), std::string::npos) << text;
    EXPECT_NE(errors.find("--headless"), std::string::npos) << errors;
}

}  // namespace
