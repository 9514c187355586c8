#pragma once
// Random play: whole games on the headless host, in-process, typed by a random typist, with the
// game's state checked at every key it takes. A run is one seed: a drive C: of its own, one
// long key script, and as many launches of the program as the script lasts (a quit or a "N" at
// the play-again question ends a launch; the next one starts on the same drive C:, so the
// saved games of one launch are loaded by the next).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace randomplay {

// A key script of about `keys` keys, the same for the same seed: cursor keys most (in strides of
// a few keys, so the ship gets about the map), space, the letters the episodes ask for, the
// digits of the navigation loop, now and then Esc, a function key or a wait.
std::string randomKeyScript(uint64_t seed, int64_t keys);

struct RunOptions {
    uint64_t seed = 1;
    int64_t keys = 20'000;
    std::filesystem::path dataDir;
    size_t stackBytes = 1u << 20;  // the thread each launch runs on
};

struct RunReport {
    uint64_t seed = 0;
    int64_t keysTyped = 0;  // in the script
    int64_t keysTaken = 0;  // by the game
    int launches = 0;
    int games = 0;                       // new games begun (the title shown)
    std::map<std::string, int> endings;  // how launches ended: quit, lose, win, script
    std::map<std::string, int> visits;   // episodes met, by the picture they show
    long rssStartKb = 0, rssEndKb = 0;   // of the process, at the run's start and end
    long rssMostGrowthKb = 0;            // the largest growth over one launch
    size_t stackMostBytes = 0;           // the deepest any launch went
    uint64_t traceHash = 0;              // of every observable event, for replays
    std::vector<std::string> faults;     // empty: every state the game allows
    double seconds = 0;
};

RunReport playRun(const RunOptions& options);

// The process's resident set, in kB.
long residentKb();

}  // namespace randomplay
