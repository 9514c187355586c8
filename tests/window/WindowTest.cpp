// The real window as a player meets it: a private X server, real key events, and the window's
// own screenshot (F12) compared with the headless host's for the same keys and seed.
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

std::vector<fs::path> screenshots(const fs::path& folder) {
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".png" && e.path().filename().string().starts_with("space4-"))
            shots.push_back(e.path());
    return shots;
}

// The newest of the window's screenshots once at least n are there and the last is whole.
fs::path newestScreenshot(const fs::path& folder, size_t n) {
    fs::path newest;
    waitUntil([&] {
        auto shots = screenshots(folder);
        if (shots.size() < n) return false;
        std::sort(shots.begin(), shots.end(), [](const fs::path& a, const fs::path& b) {
            return fs::last_write_time(a) < fs::last_write_time(b);
        });
        newest = shots.back();
        return readRgb(newest.string()).size() == size_t(640 * 480);
    });
    return newest;
}

// The headless host's last frame for these keys, with seed 1 (no key: the title).
bool headlessScreenshot(const fs::path& home, const std::string& script, const fs::path& png) {
    const std::string cmd = std::string(SPACE4_BINARY) + " --headless --seed 1 --drive-c " +
                            (home / "c1").string() + " --keys '" + script + "' --screenshot " + png.string() +
                            " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The game on x with seed 1, its window up and given the keyboard; null if it never opened.
std::unique_ptr<WindowGame> openGame(const Xvfb& x, const fs::path& home) {
    auto game = std::make_unique<WindowGame>(
        x, std::vector<std::string>{"--seed", "1", "--drive-c", (home / "c").string()}, home.string());
    if (!game->waitForWindow()) return nullptr;
    return game;
}

// X keysyms for xdotool beside the same keys in the key-script language.
struct Step {
    const char* keysym;
    const char* script;
};

// The whole picture as the window shows it at 2x with its top left at (left, top), one screen
// pixel of each 2 x 2.
std::vector<uint32_t> shownFrame(const Xvfb& x, int left, int top) {
    std::vector<uint32_t> frame;
    const auto px = x.grab(left, top, 1280, 960);
    if (px.size() != size_t(1280 * 960)) return frame;
    for (int y = 0; y < 480; ++y)
        for (int i = 0; i < 640; ++i) frame.push_back(px[size_t(2 * y * 1280 + 2 * i)]);
    return frame;
}

// A picture the headless host showed once the game waited for the next key; on the map, where
// the ship's marker blinks, its four pixels are left out of the comparison.
struct Awaited {
    std::vector<uint32_t> picture;
    int markerX = -1, markerY = -1;
    bool shownIn(const std::vector<uint32_t>& shown) const {
        if (shown.size() != picture.size()) return false;
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != picture[i] &&
                !(int(i / 640) == markerY && int(i % 640) >= markerX && int(i % 640) <= markerX + 3))
                return false;
        return true;
    }
};

TEST(Window, ItsFrameEqualsTheHeadlessHostsForTheSameKeys) {
    NEED_TOOLS();
    const fs::path home = testing_support::freshFolder("window");
    // The introduction, moves on the map, the ship's view with a move, and the quit prompt. (With
    // seed 1 no move meets anything: an episode's waits would make the outcome depend on when
    // a key comes, which the headless typist and a person time differently.)
    const Step steps[] = {{"a", "a"},         {"b", "b"},           {"c", "c"},
                          {"d", "d"},         {"Right", "<right>"}, {"Right", "<right>"},
                          {"Down", "<down>"}, {"space", "<space>"}, {"Left", "<left>"},
                          {"Escape", "<esc>"}};
    // What the headless host shows before the first key and after each, the game waiting.
    std::vector<Awaited> awaited;
    std::string script;
    for (size_t i = 0; i <= std::size(steps); ++i) {
        if (i > 0) script += std::string(steps[i - 1].script) + " ";
        const fs::path shot = home / ("headless" + std::to_string(i) + ".png");
        const auto run = testing_support::launchProgram({"--seed", "1", "--drive-c", (home / "c1").string(),
                                                         "--keys", script, "--screenshot", shot.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        Awaited a{readRgb(shot.string())};
        ASSERT_EQ(a.picture.size(), size_t(640 * 480));
        if (run.field("mapView") == "0")
            a.markerX = std::stoi(run.field("shipX")), a.markerY = std::stoi(run.field("shipY"));
        awaited.push_back(std::move(a));
    }

    // Each key once the window shows the picture the game waits with, as a player looks before
    // typing the next.
    Xvfb x;
    WindowGame game(x, {"--seed", "1", "--drive-c", (home / "c2").string()}, home.string());
    ASSERT_TRUE(game.waitForWindow());
    const auto where = game.geometry();
    ASSERT_TRUE(where);
    const auto shown = [&] { return shownFrame(x, (*where)[0], (*where)[1]); };
    ASSERT_TRUE(waitUntil([&] { return awaited[0].shownIn(shown()); })) << "the title";
    for (size_t i = 0; i < std::size(steps); ++i) {
        game.key(steps[i].keysym, 0ms);
        ASSERT_TRUE(waitUntil([&] { return awaited[i + 1].shownIn(shown()); }))
            << "after " << steps[i].keysym;
    }
    game.key("F12", 0ms);
    const auto got = readRgb(newestScreenshot(home, 1).string());
    const auto& want = awaited.back().picture;
    ASSERT_EQ(got.size(), want.size());
    size_t differ = 0;
    for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
    EXPECT_EQ(differ, 0u) << "pixels that differ between the window's screenshot and the headless host's";
}

// The title's row y as the window shows it at 2x with its top left at (left, top): every other
// screen pixel of the row, so it compares with the headless picture's row.
std::vector<uint32_t> shownRow(const Xvfb& x, int left, int top, int y) {
    std::vector<uint32_t> row;
    const auto px = x.grab(left, top + 2 * y, 1280, 1);
    for (size_t i = 0; i < px.size(); i += 2) row.push_back(px[i]);
    return row;
}

TEST(Window, AltEnterAndF11ToggleFullscreenEveryTime) {
    NEED_TOOLS();
    const fs::path home = testing_support::freshFolder("window");
    const fs::path title = home / "title.png";
    ASSERT_TRUE(headlessScreenshot(home, "", title));
    const auto picture = readRgb(title.string());
    ASSERT_EQ(picture.size(), size_t(640 * 480));
    const int y = 240;
    const std::vector<uint32_t> want(picture.begin() + y * 640, picture.begin() + (y + 1) * 640);

    // No window manager runs on this display: fullscreen is the game's own doing.
    Xvfb x(1920, 1080);
    auto started = openGame(x, home);
    ASSERT_TRUE(started);
    WindowGame& game = *started;
    const auto windowed = game.geometry();
    ASSERT_TRUE(windowed);
    EXPECT_EQ((*windowed)[2], 1280);
    EXPECT_EQ((*windowed)[3], 960);
    ASSERT_TRUE(waitUntil([&] { return shownRow(x, (*windowed)[0], (*windowed)[1], y) == want; }))
        << "the title";
    const std::array<int, 4> full = {0, 0, 1920, 1080};
    for (const char* toggle : {"F11", "alt+Return", "F11", "alt+Return"}) {
        game.key(toggle, 0ms);
        EXPECT_TRUE(waitUntil([&] { return game.geometry() == full; })) << toggle << " into fullscreen";
        // The whole picture at 2x in the middle of the screen: nothing cut off at the right.
        EXPECT_TRUE(waitUntil([&] { return shownRow(x, 320, 60, y) == want; }))
            << toggle << " into fullscreen";
        game.key(toggle, 0ms);
        EXPECT_TRUE(waitUntil([&] { return game.geometry() == windowed; })) << toggle << " out of fullscreen";
        EXPECT_TRUE(waitUntil([&] { return shownRow(x, (*windowed)[0], (*windowed)[1], y) == want; }))
            << toggle << " out of fullscreen";
    }
}

TEST(Window, ThePauseKeyHoldsTheGameAndItsKeys) {
    NEED_TOOLS();
    const fs::path home = testing_support::freshFolder("window");
    const fs::path title = home / "title.png";
    ASSERT_TRUE(headlessScreenshot(home, "", title));

    Xvfb x;
    auto started = openGame(x, home);
    ASSERT_TRUE(started);
    WindowGame& game = *started;
    const auto where = game.geometry();
    ASSERT_TRUE(where);
    const auto picture = readRgb(title.string());
    ASSERT_TRUE(waitUntil([&] { return shownFrame(x, (*where)[0], (*where)[1]) == picture; })) << "the title";
    const auto name = [&] { return x.xdotool("getwindowname " + game.window()); };
    game.key("Pause", 0ms);
    EXPECT_TRUE(waitUntil([&] { return name().find("paused") != std::string::npos; }));
    game.key("a", 0ms);    // a paused machine has no keyboard: the title stays
    game.key("F12", 0ms);  // the window's own keys still work
    const fs::path shot = newestScreenshot(home, 1);
    game.key("Pause", 0ms);
    EXPECT_TRUE(waitUntil([&] { return name() == "space4"; }));
    EXPECT_EQ(readRgb(shot.string()), picture);
    game.close();
    EXPECT_TRUE(game.waitForExit(120s));
}

// Closing the window, SIGTERM, SIGINT (Ctrl+C in the terminal) and a hang-up all end the
// program as the quit action does.
TEST(Window, ClosingTheWindowOrTerminatingTheProgramQuits) {
    NEED_TOOLS();
    const struct {
        const char* how;
        void (*end)(WindowGame&);
    } cases[] = {
        {"the window closed", [](WindowGame& g) { g.close(); }},
        {"SIGTERM", [](WindowGame& g) { kill(g.pid(), SIGTERM); }},
        {"SIGINT", [](WindowGame& g) { kill(g.pid(), SIGINT); }},
        {"SIGHUP", [](WindowGame& g) { kill(g.pid(), SIGHUP); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const fs::path home = testing_support::freshFolder("window");
        Xvfb x;
        auto started = openGame(x, home);
        ASSERT_TRUE(started);
        c.end(*started);
        const auto status = started->waitForExit(120s);
        ASSERT_TRUE(status) << "the program did not end";
        EXPECT_EQ(*status, 0);
    }
}

TEST(Window, TheConfigFileIsRead) {
    NEED_TOOLS();
    const fs::path home = testing_support::freshFolder("window");
    fs::create_directories(home / "config" / "space4");
    std::ofstream(home / "config" / "space4" / "space4.ini") << "fullscreen = true\n";
    Xvfb x(1600, 1200);
    auto started = openGame(x, home);
    ASSERT_TRUE(started);
    WindowGame& game = *started;
    const std::array<int, 4> full = {0, 0, 1600, 1200};
    EXPECT_TRUE(waitUntil([&] { return game.geometry() == full; })) << "not in fullscreen";
}

TEST(Window, AFreshPlayerGetsAConfigFileWithTheDefaults) {
    NEED_TOOLS();
    const fs::path home = testing_support::freshFolder("window");
    Xvfb x;
    auto started = openGame(x, home);
    ASSERT_TRUE(started);
    const fs::path file = home / "config" / "space4" / "space4.ini";
    std::string text;
    ASSERT_TRUE(waitUntil([&] {
        return (text = testing_support::slurp(file)).find("pause-on-focus-loss") != std::string::npos;
    }));
    EXPECT_NE(text.find("volume = 100"), std::string::npos);
    EXPECT_NE(text.find("pause-on-focus-loss = false"), std::string::npos);
}

// No audio device to open (ALSA, and a device that does not exist on any computer): one line
// says why, the sound library's own reports stay out of the terminal, and the game plays silent.
// The output is counted once the program has ended, so nothing it would still write is missed.
TEST(Window, WithoutAnAudioDeviceOneLineSaysWhy) {
    NEED_TOOLS();
    const fs::path home = testing_support::freshFolder("window");
    const fs::path output = home / "output.txt";
    Xvfb x;
    WindowGame game(x, {"--seed", "1", "--drive-c", (home / "c").string()}, home.string(), output.string(),
                    {"SDL_AUDIODRIVER=alsa", "AUDIODEV=space4-no-such-device"});
    ASSERT_TRUE(game.waitForWindow());
    const auto said = [&] {
        return testing_support::slurp(output).find("space4: no audio") != std::string::npos;
    };
    waitUntil([&] { return said() || game.exited(); });
    EXPECT_FALSE(game.exited()) << "the game plays on without sound";
    game.close();
    ASSERT_EQ(game.waitForExit(120s), 0);
    std::ifstream in(output);
    int reasons = 0;
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.find("ALSA lib"), std::string::npos) << line;
        if (line.starts_with("space4: no audio")) ++reasons;
    }
    EXPECT_EQ(reasons, 1);
}

}  // namespace

namespace {

// A recording made on a machine without a card replays on one without a card: the window opens
// no audio device for it, so it says nothing about one, even where none would open.
TEST(Window, AReplayWithoutACardOpensNoAudioDevice) {
    NEED_TOOLS();
    const fs::path home = testing_support::freshFolder("replay-nocard");
    const fs::path recording = home / "run.txt";
    const std::string record = std::string(SPACE4_BINARY) + " --headless --nosound --seed 1 --drive-c " +
                               (home / "c1").string() + " --keys 'a b' --record " + recording.string() +
                               " >/dev/null 2>&1";
    ASSERT_EQ(std::system(record.c_str()), 0);
    Xvfb x;
    const fs::path output = home / "output.txt";
    WindowGame game(x, {"--replay", recording.string(), "--drive-c", (home / "c2").string()}, home.string(),
                    output.string(), {"SDL_AUDIODRIVER=nosuchdriver"});
    ASSERT_TRUE(game.waitForWindow());
    std::this_thread::sleep_for(1s);
    game.close();
    game.waitForExit();
    std::ifstream in(output);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said.find("audio"), std::string::npos) << said;
    EXPECT_NE(said.find("Soundcard not detected!"), std::string::npos)
        << "the recorded machine had no card: " << said;
}

}  // namespace

namespace {

// Under a window manager whose frame makes a 2x window wider than the work area, the window
// opens at the scale at which it fits, frame and all; where there is room, at 2x as before.
TEST(Window, ItsFrameFitsTheWorkArea) {
    NEED_TOOLS();
    if (!haveProgram("openbox")) GTEST_SKIP() << "needs openbox (apt-get install openbox)";
    for (const auto& [width, scale] : {std::pair{1281, 1}, std::pair{1920, 2}}) {
        SCOPED_TRACE(std::to_string(width) + " pixels wide");
        const fs::path home = testing_support::freshFolder("frame");
        Xvfb x(width, 1080);
        // openbox names itself on the root window before it manages windows: a window mapped in
        // between is never mapped, and SDL waits for it for ever. It runs its startup command
        // once it is ready, so the game starts after that.
        const fs::path ready = home / "manager-ready";
        const pid_t manager = spawn({"openbox", "--startup", "touch " + ready.string()},
                                    {"DISPLAY=" + x.display(), "HOME=" + home.string()});
        for (int i = 0; i < 6000 && !fs::exists(ready); ++i)  // two minutes at most
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(fs::exists(ready)) << "openbox never finished starting";
        auto game = openGame(x, home);
        ASSERT_TRUE(game);
        auto g = game->geometry();
        for (int i = 0; i < 6000 && g && (*g)[2] != 640 * scale; ++i) {  // framed, then fitted to the frame
            std::this_thread::sleep_for(20ms);
            g = game->geometry();
        }
        ASSERT_TRUE(g);
        EXPECT_EQ((*g)[2], 640 * scale);
        EXPECT_EQ((*g)[3], 480 * scale);
        EXPECT_GE((*g)[0], 1) << "the frame's left edge on the screen";
        EXPECT_LE((*g)[0] + (*g)[2] + 1, width) << "the frame's right edge on the screen";
        game.reset();
        stop(manager);
    }
}

}  // namespace
