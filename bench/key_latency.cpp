// Key to picture in the real window on the galactic map: a cursor key pressed through XTEST, and
// the time until the changed coordinate read-out is on the X server's screen, median and worst
// of 20. The map's loop passes every 4 retraces, so a key is due on screen within that pass plus
// one frame (83 ms); while nothing sounds the window's clock runs ahead of the wall and sleeps
// long, which a key must cut short.
//
//   bench_key_latency [presses]   (default 20)
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/window/WindowRig.h"

using namespace window_rig;

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (const std::string missing = missingTools(); !missing.empty()) {
        std::fprintf(stderr, "bench_key_latency: needs %s\n", missing.c_str());
        return 2;
    }
    char home[] = "/tmp/space4-bench-XXXXXX";
    if (!mkdtemp(home)) return 2;
    Xvfb x;
    WindowGame game(x, {"--seed", "1", "--nosound", "--drive-c", std::string(home) + "/c"}, home);
    if (!game.waitForWindow()) {
        std::fprintf(stderr, "bench_key_latency: the window did not open\n");
        return 2;
    }
    std::this_thread::sleep_for(1500ms);
    for (const char* k : {"a", "b", "c", "d"}) game.key(k, 1500ms);
    const auto where = game.geometry();
    if (!where) return 2;
    const int scale = (*where)[2] / 640;
    // The read-out "X: 870 Y:  620 " at (256, 460) of the picture: 15 cells of 8 x 16.
    const int rx = (*where)[0] + 256 * scale, ry = (*where)[1] + 460 * scale, rw = 120 * scale,
              rh = 16 * scale;
    Display* d = x.x();
    const KeyCode right = XKeysymToKeycode(d, XStringToKeysym("Right"));

    std::vector<double> ms;
    for (int i = 0; i < presses; ++i) {
        const std::vector<uint32_t> before = x.grab(rx, ry, rw, rh);
        const auto start = std::chrono::steady_clock::now();
        XTestFakeKeyEvent(d, right, True, CurrentTime);
        XTestFakeKeyEvent(d, right, False, CurrentTime);
        XFlush(d);
        while (x.grab(rx, ry, rw, rh) == before && std::chrono::steady_clock::now() - start < 2s) {}
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Between presses, a wait that ends anywhere in the map loop's pass and the quiet sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + 37 * (i % 7)));
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2], worst = ms.back();
    std::printf(
        "key to picture on the galactic map, %d presses: median %.1f ms, worst %.1f ms (bound 83.3 ms)\n",
        presses, median, worst);
    std::filesystem::remove_all(home);
    return worst <= 1000.0 / 60 * 5 ? 0 : 1;
}
