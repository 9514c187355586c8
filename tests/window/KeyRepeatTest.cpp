// A held key in the real window, held by a real key event (XTEST): its repeats are the PC
// keyboard's (the first after 500 ms, then 10.9 a second), not the desktop's, and with
// `key-repeat = steady` a repeat enters only once the game has taken the key before it, so the
// ship stops when the key is let go. The window's recording says at which keyboard read and
// machine time each key entered the buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../harness/TempFolder.h"
#include "tests/window/WindowRig.h"

namespace {

namespace fs = std::filesystem;
using namespace window_rig;

struct Entry {
    long read;
    double seconds;
};

// The cursor-right keys of a recording, as they entered the buffer.
std::vector<Entry> rightKeys(const fs::path& recording) {
    std::vector<Entry> keys;
    std::ifstream in(recording);
    std::string line;
    while (std::getline(in, line)) {
        Entry e{};
        char key[32] = {};
        if (std::sscanf(line.c_str(), "<at %ld %lf> <%31[a-z]>", &e.read, &e.seconds, key) == 3 &&
            std::string(key) == "right")
            keys.push_back(e);
    }
    return keys;
}

// Holds the right cursor key for `hold` in the ship's view and gives back the keys it made.
std::vector<Entry> holdRight(const std::string& mode, std::chrono::milliseconds hold) {
    const fs::path home = testing_support::freshFolder("repeat-" + mode);
    const fs::path recording = home / "run.txt";
    Xvfb x;
    WindowGame game(x,
                    {"--seed", "1", "--drive-c", (home / "c").string(), "--record", recording.string(),
                     "--key-repeat", mode},
                    home.string());
    if (!game.waitForWindow()) return {};
    std::this_thread::sleep_for(1s);
    for (const char* k : {"a", "b", "c", "d", "space"}) game.key(k, 700ms);  // to the ship's view
    x.xdotool("keydown Right");
    std::this_thread::sleep_for(hold);
    x.xdotool("keyup Right");
    std::this_thread::sleep_for(500ms);  // the last repeat's read
    game.close();
    game.waitForExit();
    return rightKeys(recording);
}

// In the ship's view a move takes about 183 ms, longer than the keyboard's repeat: the repeats
// pile up in the buffer two to a read, as on the PC, and the ship flies on through them.
TEST(KeyRepeat, AHeldKeyRepeatsAtTheATKeyboardsRate) {
    NEED_TOOLS();
    const auto keys = holdRight("dos", 3s);
    ASSERT_GE(keys.size(), 10u) << "a held key repeats";
    const double firstRepeat = keys[1].seconds - keys[0].seconds;
    EXPECT_GE(firstRepeat, 0.5);
    EXPECT_LT(firstRepeat, 0.5 + 0.2) << "500 ms, or the game's next read after them";
    // The repeats after the first: 10.9 a second (X's own would come 25 a second).
    const double every = (keys.back().seconds - keys[1].seconds) / double(keys.size() - 2);
    EXPECT_NEAR(every, 1.0 / 10.9, 0.012) << keys.size() << " keys";
    size_t shared = 0;
    for (size_t i = 1; i < keys.size(); ++i) shared += keys[i].read == keys[i - 1].read;
    EXPECT_GT(shared, 3u) << "keys typed ahead of the game";
}

TEST(KeyRepeat, SteadyRepeatsWaitForTheGameToTakeTheKeyBefore) {
    NEED_TOOLS();
    const auto keys = holdRight("steady", 3s);
    ASSERT_GE(keys.size(), 6u) << "a held key repeats";
    EXPECT_GE(keys[1].seconds - keys[0].seconds, 0.5);
    for (size_t i = 2; i < keys.size(); ++i) {
        EXPECT_NE(keys[i].read, keys[i - 1].read) << "never two keys waiting, key " << i;
        EXPECT_GT(keys[i].seconds - keys[i - 1].seconds, 0.15) << "one move at a time, key " << i;
    }
}

}  // namespace
