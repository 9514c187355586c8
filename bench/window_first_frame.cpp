// How soon the windowed game shows its own title picture: from launching the program to the
// moment the X server holds the title picture in the window, as the headless host's screenshot
// of the title shows it. The picture is judged on rows of the logo (60 and 100): the burst of
// lines (rows 200 and below) and the title lines (from row 140) are drawn over the picture after
// it is shown, at the game's own pace. The window paints a frame's changed rows in one request,
// so when these rows are there, the whole picture is. Runs on a private Xvfb without a
// window manager, with SDL's disk audio driver (a sound card is found: without one, start-up
// pauses 10 retraces on its message).
//
//   bench_window_first_frame [runs]      (default 7; the median is judged)
//
// Target: the title on screen at most 80 ms after launch.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/window/WindowRig.h"

using namespace window_rig;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kTargetMs = 80;
constexpr int kScreenW = 1920, kScreenH = 1080;  // the Xvfb's; the game opens at 2x, centred
constexpr int kScale = 2, kLeft = (kScreenW - 640 * kScale) / 2, kTop = (kScreenH - 480 * kScale) / 2;
constexpr int kRows[] = {60, 100};  // the logo, which nothing is drawn over

// Whether the window shows row y of the reference picture.
bool shows(const Xvfb& x, const std::vector<uint32_t>& reference, int y) {
    const std::vector<uint32_t> got = x.grab(kLeft, kTop + y * kScale, 640 * kScale, 1);
    if (got.size() != size_t(640 * kScale)) return false;
    for (int i = 0; i < 640; ++i)
        if (got[size_t(i * kScale)] != reference[size_t(y * 640 + i)]) return false;
    return true;
}

// One launch: milliseconds until the picture's rows show as in the reference, or -1.
double launch(const Xvfb& x, const std::vector<uint32_t>& reference, const std::string& home) {
    const auto start = Clock::now();
    WindowGame game(x, {"--seed", "1", "--drive-c", home + "/c"}, home);
    while (Clock::now() - start < 10s) {
        if (std::all_of(std::begin(kRows), std::end(kRows), [&](int y) { return shows(x, reference, y); }))
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(1ms);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (const std::string missing = missingTools(); !missing.empty()) {
        std::fprintf(stderr, "bench_window_first_frame: needs %s\n", missing.c_str());
        return 2;
    }
    char home[] = "/tmp/space4-bench-XXXXXX";
    if (!mkdtemp(home)) return 2;
    const std::string title = std::string(home) + "/title.png";
    // The headless host stops at the title's first key wait: its screenshot is the title.
    const std::string cmd = std::string(SPACE4_BINARY) + " --headless --seed 1 --keys '' --drive-c " + home +
                            "/c --screenshot " + title + " >/dev/null 2>&1";
    int w = 0, h = 0;
    std::vector<uint32_t> reference;
    if (std::system(cmd.c_str()) == 0) reference = readRgb(title, &w, &h);
    if (w != 640 || h != 480) {
        std::fprintf(stderr, "bench_window_first_frame: no headless title picture\n");
        return 2;
    }

    Xvfb x(kScreenW, kScreenH);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = launch(x, reference, home);
        if (ms < 0) {
            std::fprintf(stderr, "bench_window_first_frame: the title never showed\n");
            return 1;
        }
        times.push_back(ms);
        std::printf("launch %d: title on screen after %6.1f ms\n", i + 1, ms);
    }
    std::filesystem::remove_all(home);
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("median of %d: %.1f ms (target <= %.0f ms): %s\n", runs, median, kTargetMs,
                median <= kTargetMs ? "met" : "NOT met");
    return median <= kTargetMs ? 0 : 1;
}
