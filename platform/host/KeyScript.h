#pragma once
// The headless host's key script: tokens separated by white space. A single character other
// than '<' types itself; <name> types a named key (left right up down esc space enter backspace
// tab lt f1..f10, or any single character); <name*N> types it N times; <wait N> lets N retrace
// periods pass with no key before the next one.
//
// A recording of a game is a key script with tokens of its own (written by the recorder, read
// here): <version V> the program that made it; <sound PORT IRQ> or <sound none> the Sound
// Blaster found or not; <seed N> the run was seeded with N; <time hh:mm:ss.cc> one reading of the
// time of day, in the order the game read them; <at P T> before a key: it entered the keyboard
// buffer at the game's P-th keyboard read since launch, at machine time T seconds (T may be left
// out); <stop P T> the recorded run ended at read P.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptStep {
    std::string key;        // the key as the keyboard buffer holds it; empty for a wait or stop
    int64_t waitRetraces = 0;
    int64_t atPoll = 0;     // the keyboard read (from 1) at which it happens; 0: as typed
    int64_t atTime = -1;    // the machine time of that read in nanoseconds; -1: not given
    bool stop = false;      // the run ends at read atPoll
    size_t position = 0;    // byte offset of the key's moment in the script
};

// The sound hardware a recorded run had.
struct SoundCard {
    bool present = false;
    uint16_t port = 0x220;
    int irq = 7;
};

// What a recording says beyond its keys; empty for an ordinary script.
struct ScriptFacts {
    std::optional<std::string> version;
    std::optional<SoundCard> sound;
    std::optional<uint32_t> seed;
    std::vector<uint32_t> timesOfDay;  // hundredths of a second since midnight, in order
};

struct ScriptError {
    std::string token;
    size_t position = 0;  // byte offset of the token in the script
    std::string message;
};

// A script gives at most this many steps (keys and waits): a short text such as <a*99999999>
// would otherwise take gigabytes.
constexpr size_t kMostScriptSteps = 1'000'000;

// The steps of a script, or the first token it cannot read.
std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view script, ScriptError* error,
                                                      ScriptFacts* facts = nullptr);

// The line (from 1) of a byte offset of the script, for messages.
size_t scriptLine(std::string_view script, size_t position);

// How the recorder writes these tokens.
std::string momentToken(const char* name, int64_t poll, int64_t time);  // "<at 12 0.006000000>"
std::string soundToken(const SoundCard& card);                          // "<sound 220 7>"
std::string stepText(const ScriptStep& step);                           // "<at 12 0.006000000> a"
// A whole script that reads back as these steps and facts, one step a line.
std::string scriptText(const std::vector<ScriptStep>& steps, const ScriptFacts& facts);

}  // namespace platform
