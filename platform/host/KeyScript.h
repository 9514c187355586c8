#pragma once
// The headless host's key script: tokens separated by white space. A single character other
// than '<' types itself; <name> types a named key (left right up down esc space enter backspace
// tab lt f1..f10, or any single character); <name*N> types it N times; <wait N> lets N retrace
// periods pass with no key before the next one.
#include <cstdint>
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

// A script gives at most this many steps (keys and waits): a short text such as <a*99999999>
// would otherwise take gigabytes.
constexpr size_t kMostScriptSteps = 1'000'000;

// The steps of a script, or the first token it cannot read.
std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view script, ScriptError* error);

}  // namespace platform
