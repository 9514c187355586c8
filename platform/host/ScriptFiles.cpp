/*
 * Turns the text or file of a key script into a checked KeyScript, and words the messages about
 * it. loadScriptFile reads the file up to a size limit and passes the text to loadScript, which
 * parses it and then compares versions. Each step that fails calls tell once and returns nothing,
 * so a caller holding a script knows it passed all of them.
 */
#include "platform/host/ScriptFiles.h"

#include <cstdio>

#include "platform/BuildConfig.h"
#include "platform/host/BoundedFile.h"
#include "platform/host/FileNames.h"
#include "platform/host/ShownText.h"

namespace platform {

namespace {

// Formats twice: the first pass only measures, the second writes. snprintf also writes a closing
// zero byte, so "%zu" with 12 measures 2, takes 3 bytes, and pop_back leaves "12".
std::string printed(const char* format, auto... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    std::string out(size_t(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, values...);
    out.pop_back();
    return out;
}

}  // namespace

std::optional<KeyScript> loadScript(std::string text, const std::string& name, const Tell& tell) {
    ScriptError error;
    auto script = KeyScript::read(std::move(text), &error);
    if (!script) {
        tell(printed("%s, line %zu: %s at position %zu: '%s'", name.c_str(), error.line,
                     error.message.c_str(), error.position, shownText(error.token).c_str()));
        return std::nullopt;
    }
    const auto& version = script->facts().version;
    // A script that states no version is let through.
    if (version && *version != SPACE4_VERSION) {
        tell(name + " was recorded by space4 " + *version + "; this is space4 " + SPACE4_VERSION +
             ", which cannot replay it");
        return std::nullopt;
    }
    return script;
}

std::optional<KeyScript> loadScriptFile(const std::string& path, const Tell& tell) {
    std::string text;
    const FileRead read = readBoundedFile(pathFromUtf8(path), kLongestPlayerFile, false, text);
    if (read.outcome == FileRead::TooLong) {
        tell("the key script " + path + " is " + read.why(kLongestPlayerFile));
        return std::nullopt;
    }
    if (!read) {
        tell("cannot read the key script " + path + ": " + read.why(kLongestPlayerFile));
        return std::nullopt;
    }
    return loadScript(std::move(text), path, tell);
}

void tellDrift(const Tell& tell, const KeyScript& script, const std::string& name, size_t position, Nanos now,
               Nanos recorded) {
    tell(
        printed("%s, line %zu: the replay has left the recorded game (this key's read came at %.6f s, "
                "recorded at %.6f s)",
                name.c_str(), scriptLine(script.text(), position), double(now) / kSecond,
                double(recorded) / kSecond));
}

}  // namespace platform
