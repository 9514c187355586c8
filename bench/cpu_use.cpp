// CPU of the real windowed game while it waits, and of the X server that shows it: the game runs
// on a private Xvfb (no window manager) with SDL's disk audio driver, and real key events take it
// to each screen. CPU time is the run time the scheduler counted for every thread of the
// process (/proc/PID/task/*/schedstat, in nanoseconds: utime and stime tick only every 10 ms,
// far too coarse for a few milliseconds a second), over the wall time of each measurement.
//
//   bench_cpu_use [seconds]     (default 10 for each screen)
//
// Targets (game + X server): the galactic map with its blinking marker at most 1% of one core;
// the title, a prompt and the ship's view at most 0.5%; with and without music.
// For scale, the same wait on the headless host's real clock (no window) is measured in the
// same run: the game's own polling, which the window cannot go below.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/window/WindowRig.h"

using namespace window_rig;

namespace {

// Run time of every thread of a process so far, in seconds; threads that have ended no longer
// count, so a measurement is taken only while the threads it compares stay up.
double runSeconds(pid_t pid) {
    namespace fs = std::filesystem;
    std::error_code ec;
    long long nanos = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream stat(task.path() / "schedstat");
        long long run = 0;
        if (stat >> run) nanos += run;
    }
    return double(nanos) / 1e9;
}

struct Use {
    double game = 0, x = 0;  // shares of one core
};

Use measure(const Xvfb& x, pid_t game, int seconds) {
    const double g0 = runSeconds(game), x0 = runSeconds(x.pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {(runSeconds(game) - g0) / wall, (runSeconds(x.pid()) - x0) / wall};
}

// The same screen on the headless host's real clock: the game's own cost, without a window.
double headless(const std::string& keys, int seconds, bool sound) {
    const std::string script = keys + " <wait " + std::to_string((seconds + 4) * 60) + ">";
    std::vector<std::string> args = {SPACE4_BINARY, "--headless", "--realtime", "--seed", "1", "--keys", script};
    if (!sound) args.push_back("--nosound");
    const pid_t pid = spawn(args, {});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double c0 = runSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double share = (runSeconds(pid) - c0) / wall;
    stop(pid);
    return share;
}

// A thread that does nothing but sleep and wake `rate` times a second: what waking alone costs on
// this computer, the floor under every thread that must wake that often (the audio device's
// callbacks, the game's slices while sound plays). On a virtual machine a wake-up can cost tens of
// microseconds.
double wakeFloor(double rate, int seconds) {
    auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / rate));
    const double c0 = threadSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto next = start; next - start < std::chrono::seconds(seconds);) {
        next += period;
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (threadSeconds() - c0) / wall;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (const std::string missing = missingTools(); !missing.empty()) {
        std::fprintf(stderr, "bench_cpu_use: needs %s\n", missing.c_str());
        return 2;
    }
    char home[] = "/tmp/space4-bench-XXXXXX";
    if (!mkdtemp(home)) return 2;

    bool ok = true;
    std::printf("%-34s %8s %8s %8s %8s\n", "screen", "game", "X", "sum", "target");
    for (bool sound : {true, false}) {
        Xvfb x;
        std::vector<std::string> args = {"--seed", "1", "--drive-c", std::string(home) + "/c"};
        if (!sound) args.push_back("--nosound");
        WindowGame game(x, args, home);
        if (!game.waitForWindow()) {
            std::fprintf(stderr, "bench_cpu_use: the window did not open\n");
            return 2;
        }
        auto report = [&](const char* screen, double target) {
            const Use u = measure(x, game.pid(), seconds);
            const double sum = u.game + u.x;
            std::printf("%-34s %7.2f%% %7.2f%% %7.2f%% %7.1f%%%s\n",
                        (std::string(screen) + (sound ? ", music" : ", no sound card")).c_str(), 100 * u.game,
                        100 * u.x, 100 * sum, 100 * target, sum <= target ? "" : "  NOT met");
            ok &= sum <= target;
        };
        std::this_thread::sleep_for(1500ms);
        report("title", 0.005);
        for (const char* k : {"a", "b", "c", "d"}) game.key(k, 1500ms);
        std::this_thread::sleep_for(1s);
        report("galactic map, marker blinking", 0.01);
        game.key("space", 1500ms);
        report("ship's view", 0.005);
        game.key("Escape", 1500ms);
        report("quit prompt", 0.005);
    }
    // The headless host sleeps and polls as the window does but renders no sound and shows
    // nothing: the floor under the figures above.
    for (bool sound : {true, false})
        for (const auto& [screen, keys] : {std::pair<const char*, const char*>{"title", ""},
                                           {"galactic map", "a b c d"},
                                           {"ship's view", "a b c d <space>"}})
            std::printf("for scale: headless --realtime, %s, %s: %.2f%%\n", screen,
                        sound ? "music not rendered" : "no sound card", 100 * headless(keys, seconds, sound));
    // 49,716 Hz in callbacks of 1,024 frames; 16 ms slices.
    for (const auto& [what, rate] : {std::pair<const char*, double>{"the audio device's callbacks", 49716.0 / 1024},
                                     {"the game's slices while sound plays", 1000.0 / 16}})
        std::printf("for scale: a thread that only wakes, %.1f times a second (%s): %.2f%%\n", rate, what,
                    100 * wakeFloor(rate, seconds));
    std::filesystem::remove_all(home);
    std::printf("targets: %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
