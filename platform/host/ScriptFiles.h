#pragma once
// Key scripts and recordings as a host takes them: read and checked whole before anything is
// written, each fault told in one line naming the script, its line and the token.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/host/KeyScript.h"
#include "platform/machine/Clock.h"

namespace platform {

using Tell = std::function<void(const std::string&)>;

// `name` says which script in messages.
std::optional<KeyScript> loadScript(std::string text, const std::string& name, const Tell& tell);
std::optional<KeyScript> loadScriptFile(const std::string& path, const Tell& tell);

// A replay that has left the recorded game, at the key at `position` of the script's text.
void tellDrift(const Tell& tell, const KeyScript& script, const std::string& name, size_t position, Nanos now,
               Nanos recorded);

}  // namespace platform
