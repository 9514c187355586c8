// space4-randomplay [--seeds N] [--keys K] [--seed0 S] [--data DIR] [--stack KB] [--quiet]
//
// Plays N runs (seeds S, S+1, ...) of about K random keys each, from launch through every play
// again and relaunch to the end of the script, and checks the game's state at every key it
// takes. Prints a line per run and the totals; exits 1 when any state the game never allows
// was met (or a run ended with an error).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <string>

#include "tools/randomplay/RandomPlay.h"

namespace {

void usage() {
    std::fputs(
        "usage: space4-randomplay [--seeds N] [--keys K] [--seed0 S] [--data DIR] [--stack KB] [--quiet]\n",
        stderr);
}

std::string visitsText(const randomplay::RunReport& r) {
    std::string out;
    for (const auto& [what, n] : r.visits) out += " " + what + "=" + std::to_string(n);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int seeds = 100;
    randomplay::RunOptions options;
    options.keys = 10'000;
    options.dataDir = SPACE4_DATA_DIR_DEFAULT;
    uint64_t seed0 = 1;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--seeds" && hasValue) seeds = std::atoi(argv[++i]);
        else if (a == "--keys" && hasValue) options.keys = std::atoll(argv[++i]);
        else if (a == "--seed0" && hasValue) seed0 = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--data" && hasValue) options.dataDir = argv[++i];
        else if (a == "--stack" && hasValue) options.stackBytes = size_t(std::atol(argv[++i])) * 1024;
        else if (a == "--quiet") quiet = true;
        else {
            usage();
            return 2;
        }
    }
    if (seeds < 1 || options.keys < 1) {
        usage();
        return 2;
    }

    int64_t typed = 0, taken = 0;
    int launches = 0, games = 0, faulty = 0;
    double seconds = 0;
    size_t stackMost = 0;
    long growthMost = 0, rssFirst = 0, rssLast = 0;
    std::map<std::string, int> endings, visits;
    for (int n = 0; n < seeds; ++n) {
        options.seed = seed0 + uint64_t(n);
        const randomplay::RunReport r = randomplay::playRun(options);
        if (n == 0) rssFirst = r.rssStartKb;
        rssLast = r.rssEndKb;
        typed += r.keysTyped, taken += r.keysTaken;
        launches += r.launches, games += r.games;
        seconds += r.seconds;
        stackMost = std::max(stackMost, r.stackMostBytes);
        growthMost = std::max(growthMost, r.rssMostGrowthKb);
        for (const auto& [e, k] : r.endings) endings[e] += k;
        for (const auto& [v, k] : r.visits) visits[v] += k;
        if (!quiet || !r.faults.empty()) {
            std::printf(
                "seed %llu: %lld keys taken of %lld, %d launches, %d games, %.1f s, rss %ld -> %ld kB, "
                "stack %zu kB, trace %016llx;%s\n",
                (unsigned long long)r.seed, (long long)r.keysTaken, (long long)r.keysTyped, r.launches,
                r.games, r.seconds, r.rssStartKb, r.rssEndKb, r.stackMostBytes / 1024,
                (unsigned long long)r.traceHash, visitsText(r).c_str());
        }
        for (const std::string& f : r.faults) std::printf("  FAULT: %s\n", f.c_str());
        if (!r.faults.empty()) ++faulty;
        std::fflush(stdout);
    }
    std::printf("\n%d runs: %lld keys taken (%lld typed), %d launches, %d games in %.1f s: %.0f keys/s\n",
                seeds, (long long)taken, (long long)typed, launches, games, seconds, double(taken) / seconds);
    std::printf("endings:");
    for (const auto& [e, k] : endings) std::printf(" %s=%d", e.c_str(), k);
    std::printf("\nmet:");
    for (const auto& [v, k] : visits) std::printf(" %s=%d", v.c_str(), k);
    std::printf(
        "\nresident memory: %ld kB at the start, %ld kB at the end, at most %ld kB more over one launch\n",
        rssFirst, rssLast, growthMost);
    std::printf("deepest stack: %zu kB of %zu kB\n", stackMost / 1024, options.stackBytes / 1024);
    std::printf("%s\n", faulty ? "FAULTS FOUND" : "no faults");
    return faulty ? 1 : 0;
}
