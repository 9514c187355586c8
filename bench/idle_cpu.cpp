// CPU of a game that waits on the galactic map, on the real clock: user + system time of the
// process over its wall time. The target is at most 2% of one core.
//
//   bench_idle_cpu [seconds]     (default 10; the key script waits that long, then ends)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// One run; gives the share of one core.
double measure(int seconds, bool sound) {
    // The introduction takes four keys; then the map waits for the given time.
    const std::string keys = "a b c d <wait " + std::to_string(seconds * 60) + ">";
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        const char* noSound = sound ? nullptr : "--nosound";
        execl(SPACE4_BINARY, SPACE4_BINARY, "--headless", "--realtime", "--seed", "1", "--keys",
              keys.c_str(), noSound, static_cast<char*>(nullptr));
        std::perror("exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 +
                       double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    (void)status;
    std::printf("waiting game, %s: wall %.2f s, cpu %.3f s (user+sys), %.2f%% of one core\n",
                sound ? "hail tune playing" : "no sound card", wall, cpu, 100.0 * cpu / wall);
    return cpu / wall;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const double quiet = measure(seconds, false), music = measure(seconds, true);
    const bool ok = quiet <= 0.02 && music <= 0.02;
    std::printf("target: at most 2%% of one core: %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
