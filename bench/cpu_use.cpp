// CPU of the game while it waits, on the real clock: user + system time of the process over
// its wall time, for a waiting game with and without music, and with the sound rendered too.
//
//   bench_cpu_use [seconds]     (default 10 for each run)
//
// Targets: a game waiting on the map at most 2% of one core; music at most 1% on the game
// thread; the whole sound path (sequencer, chip, voice; the window's resampling is measured by
// bench_audio_latency) at most 4%.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One run of the program with these arguments; gives the share of one core.
double measure(std::vector<std::string> args) {
    args.insert(args.begin(), {SPACE4_BINARY, "--headless", "--realtime", "--seed", "1"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(SPACE4_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 +
                       double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    return cpu / wall;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string wait = "<wait " + std::to_string(seconds * 60) + ">";
    // Four keys end the introduction; the map then waits. On the title the theme plays.
    const std::string onMap = "a b c d " + wait;
    const double mapQuiet = measure({"--nosound", "--keys", onMap});
    const double mapHail = measure({"--keys", onMap});
    const double titleQuiet = measure({"--nosound", "--keys", wait});
    const double titleTheme = measure({"--keys", wait});
    const double titleRendered = measure({"--keys", wait, "--audio-out", "/dev/null"});
    std::printf("waiting on the map, no sound card:   %5.2f%% of one core\n", 100 * mapQuiet);
    std::printf("waiting on the map, hail tune:       %5.2f%%\n", 100 * mapHail);
    std::printf("title, no sound card:                %5.2f%%\n", 100 * titleQuiet);
    std::printf("title, theme playing (game thread):  %5.2f%%  music costs %.2f%%\n", 100 * titleTheme,
                100 * (titleTheme - titleQuiet));
    std::printf("title, theme rendered as well:       %5.2f%%  whole sound path %.2f%%\n", 100 * titleRendered,
                100 * (titleRendered - titleQuiet));
    const bool ok = mapQuiet <= 0.02 && mapHail <= 0.02 && titleTheme - titleQuiet <= 0.01 &&
                    titleRendered - titleQuiet <= 0.04;
    std::printf("targets (2%% waiting, 1%% music, 4%% sound path): %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
