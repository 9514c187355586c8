// CPU of the real windowed game while it waits, and of the X server that shows it, beside the
// floor it is compared with: the game runs on a private Xvfb (no window manager) with SDL's disk
// audio driver, and real key events take it to each screen. In the same seconds, a floor program
// (CpuFloor.h) runs on an Xvfb of its own: the least a program costs that does what the game's
// window must do on that screen (a window waiting for events; an audio device writing silence
// where the machine has a card, or on the title the title's tune rendered by the project's chip
// from where the game stands in it; a 4x4 box redrawn 30 times a second on the galactic map). CPU
// time is the run time the scheduler counted for every thread of the process
// (/proc/PID/task/*/schedstat, in nanoseconds: utime and stime tick only every 10 ms, far too
// coarse for a few milliseconds a second), over the wall time of each measurement.
//
//   bench_cpu_use [seconds]     (default 10 for each screen)
//   bench_cpu_use --floor MODE [TUNE SECONDS]  the floor program alone (window, sound, box,
//                               sound+box; tune: TUNE.mdi played from SECONDS into it)
//
// Goals (game + X server, with and without a card): the galactic map at most 1% of one core, the
// title with its music at most 0.5%, the ship's view and the quit prompt at most 0.3%; and on
// every screen at most 1.3 times its floor (game + its X server against floor + its X server).
// Other programs on the machine raise both figures alike; the load is printed beside them.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/CpuFloor.h"
#include "tests/window/WindowRig.h"

using namespace window_rig;

namespace {

// What the title plays, from the moment the machine starts.
const std::string kTitleTune = std::string(SPACE4_DATA_DIR_FOR_TESTS) + "/theme.mdi";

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

// Whether a thread of the process is SDL's audio thread: the device is open.
bool audioOpen(pid_t pid) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.starts_with("SDLAudio")) return true;
    }
    return false;
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// The floor program for one screen, on an Xvfb of its own, once its window is up.
class Floor {
public:
    explicit Floor(const std::string& mode, double tuneFrom = 0) {
        pid_ = spawn({"/proc/self/exe", "--floor", mode, kTitleTune, std::to_string(tuneFrom)},
                     {"DISPLAY=" + x_.display(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
        for (int i = 0; i < 500 && x_.xdotool("search --onlyvisible --pid " + std::to_string(pid_)).empty();
             ++i)
            std::this_thread::sleep_for(20ms);
    }
    ~Floor() { stop(pid_); }
    const Xvfb& x() const { return x_; }
    pid_t pid() const { return pid_; }

private:
    Xvfb x_;
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--floor")
        return cpu_floor::run(argv[2], argc > 3 ? argv[3] : "", argc > 4 ? std::atof(argv[4]) : 0);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (const std::string missing = missingTools(); !missing.empty()) {
        std::fprintf(stderr, "bench_cpu_use: needs %s\n", missing.c_str());
        return 2;
    }
    char home[] = "/tmp/space4-bench-XXXXXX";
    if (!mkdtemp(home)) return 2;

    bool ok = true;
    std::printf("%-38s %7s %7s %7s %7s %6s %6s %6s\n", "screen (game + X, % of a core)", "game", "floor",
                "ratio", "goal", "", "load", "");
    for (bool sound : {true, false}) {
        Xvfb x;
        std::vector<std::string> args = {"--seed", "1", "--drive-c", std::string(home) + "/c"};
        if (!sound) args.push_back("--nosound");
        const auto launched = std::chrono::steady_clock::now();
        WindowGame game(x, args, home);
        if (!game.waitForWindow()) {
            std::fprintf(stderr, "bench_cpu_use: the window did not open\n");
            return 2;
        }
        // music: the screen plays the title's tune, and the floor plays it too, from where the
        // game stands in it.
        auto report = [&](const char* screen, bool box, bool music, double goal) {
            const std::string audio = !sound ? "" : music ? "tune" : "sound";
            const double into =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
            Floor floor(audio.empty() ? (box ? "box" : "window") : box ? audio + "+box" : audio, into);
            std::this_thread::sleep_for(1s);  // past the floor's start
            const double load = loadAverage();
            const double g0 = runSeconds(game.pid()) + runSeconds(x.pid());
            const double f0 = runSeconds(floor.pid()) + runSeconds(floor.x().pid());
            const auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double g = (runSeconds(game.pid()) + runSeconds(x.pid()) - g0) / wall;
            const double f = (runSeconds(floor.pid()) + runSeconds(floor.x().pid()) - f0) / wall;
            // A floor that costs nothing measurable (a window that only waits) has no ratio.
            const bool measurable = f >= 0.0002;
            const double ratio = measurable ? g / f : 0;
            const bool met = g <= goal && (!measurable || ratio <= 1.3);
            const std::string shown = measurable ? std::to_string(ratio).substr(0, 4) : "-";
            std::printf("%-38s %6.2f%% %6.2f%% %7s %6.1f%% %6s %6.1f %s\n",
                        (std::string(screen) + (sound ? ", card" : ", no card")).c_str(), 100 * g, 100 * f,
                        shown.c_str(), 100 * goal, "", load, met ? "" : " NOT met");
            std::fflush(stdout);
            ok &= met;
        };
        std::this_thread::sleep_for(1500ms);
        report("title, theme playing", false, true, 0.005);
        for (const char* k : {"a", "b", "c", "d"}) game.key(k, 1500ms);
        // The briefing's tune plays on over the map for a while: the silent screens come after
        // it, once the audio device has come to rest.
        for (int i = 0; sound && i < 600 && audioOpen(game.pid()); ++i) std::this_thread::sleep_for(100ms);
        std::this_thread::sleep_for(1s);
        report("galactic map, marker blinking", true, false, 0.01);
        game.key("space", 1500ms);
        std::this_thread::sleep_for(1s);
        report("ship's view, silent", false, false, 0.003);
        game.key("Escape", 1500ms);
        report("quit prompt, silent", false, false, 0.003);
    }
    // 49,716 Hz in callbacks of 1,024 frames; 16 ms slices.
    for (const auto& [what, rate] :
         {std::pair<const char*, double>{"the audio device's callbacks", 49716.0 / 1024},
          {"the clock's own slices", 1000.0 / 16}})
        std::printf("for scale: a thread that only wakes, %.1f times a second (%s): %.2f%%\n", rate, what,
                    100 * wakeFloor(rate, seconds));
    std::filesystem::remove_all(home);
    std::printf("goals: %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
