#pragma once
// The headless host's key script: tokens separated by white space. A single character other
// than '<' types itself; <name> types a named key (left right up down esc space enter backspace
// tab lt f1..f10, or any single character); <name*N> types it N times; <wait N> lets N retrace
// periods pass with no key before the next one. <speech-repeat>, <speech-status> and <speech-stop>
// press the narrator's keys, which the host keeps for itself: the game never sees them.
//
// A script is kept as its text and read one step at a time, so a script of a million steps
// costs what its text costs and <a*999999> costs nothing; it is checked whole before it is used,
// so a bad token at the end is refused before the game starts.
//
// A recording of a game is a key script with tokens of its own (written by the recorder, read
// here): <version V> the program that made it; <sound PORT IRQ> or <sound none> the Sound
// Blaster found or not; <seed N> the run was seeded with N; <time hh:mm:ss.cc> one reading of the
// time of day, in the order the game read them; <at P T> before a key: it entered the keyboard
// buffer at the game's P-th keyboard read since launch, at machine time T seconds (T may be left
// out); <stop P T> the recorded run ended at read P.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptStep {
    std::string key;      // the key as the keyboard buffer holds it; empty for a wait or stop
    std::string hostKey;  // a key the host keeps ("speech-repeat" ...); empty for any other step
    int64_t waitRetraces = 0;
    int64_t atPoll = 0;   // the keyboard read (from 1) at which it happens; 0: as typed
    int64_t atTime = -1;  // the machine time of that read in nanoseconds; -1: not given
    bool stop = false;    // the run ends at read atPoll
    size_t position = 0;  // byte offset of the step's moment in the script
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
    size_t line = 0;      // the line of the token, from 1
    std::string message;
};

// A script gives at most this many steps (keys and waits), so that a run always ends.
constexpr size_t kMostScriptSteps = 1'000'000;

// The steps of a checked script, one at a time. Copies are independent cursors over one text.
class KeyScriptReader {
public:
    KeyScriptReader() = default;
    explicit KeyScriptReader(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}

    // The next step, or nothing at the end of the script.
    std::optional<ScriptStep> next();
    // Passes over steps up to and including the n-th key from here.
    void skipKeys(int64_t n);

private:
    std::shared_ptr<const std::string> text_;
    size_t at_ = 0;         // where the next token starts
    std::string repeated_;  // the key of a <name*N> being typed
    int64_t repeatsLeft_ = 0;
    std::optional<ScriptStep> moment_;  // an <at P T> for the next key
};

// A script checked whole: every token reads and the steps are within kMostScriptSteps.
class KeyScript {
public:
    static std::optional<KeyScript> read(std::string text, ScriptError* error);

    KeyScriptReader reader() const { return KeyScriptReader(text_); }
    size_t steps() const { return steps_; }
    size_t keys() const { return keys_; }
    const ScriptFacts& facts() const { return facts_; }
    const std::string& text() const { return *text_; }

private:
    bool check(const std::string& text, ScriptError* error);

    std::shared_ptr<const std::string> text_;
    size_t steps_ = 0, keys_ = 0;
    ScriptFacts facts_;
};

// Every step of a script at once, or the first token it cannot read (for short scripts).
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
