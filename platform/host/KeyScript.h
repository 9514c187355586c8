#pragma once
// The headless host's key script: tokens separated by white space. A single character other
// than '<' types itself; <name> types a named key (left right up down esc space enter backspace
// tab lt f1..f10, or any single character); <name*N> types it N times; <wait N> lets N retrace
// periods pass with no key before the next one.
//
// A script is kept as its text and read one step at a time, so a script of a million steps
// costs what its text costs and <a*999999> costs nothing; it is checked whole before it is used,
// so a bad token at the end is refused before the game starts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptStep {
    std::string key;        // the key as the keyboard buffer holds it; empty for a wait
    int64_t waitRetraces = 0;
};

struct ScriptError {
    std::string token;
    size_t position = 0;  // byte offset of the token in the script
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
    size_t at_ = 0;           // where the next token starts
    std::string repeated_;    // the key of a <name*N> being typed
    int64_t repeatsLeft_ = 0;
};

// A script checked whole: every token reads and the steps are within kMostScriptSteps.
class KeyScript {
public:
    static std::optional<KeyScript> read(std::string text, ScriptError* error);

    KeyScriptReader reader() const { return KeyScriptReader(text_); }
    size_t steps() const { return steps_; }
    size_t keys() const { return keys_; }

private:
    std::shared_ptr<const std::string> text_;
    size_t steps_ = 0, keys_ = 0;
};

// Every step of a script at once, or the first token it cannot read (for short scripts).
std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view script, ScriptError* error);

}  // namespace platform
