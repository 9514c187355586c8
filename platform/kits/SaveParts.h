#pragma once
// What every system's drive C: shares in saving a file: the names of a save's temporary files.
#include <string>

namespace platform {

// Temporary files of a save are ".NAME-XXXXXXXX.tmp" beside the file NAME, XXXXXXXX eight
// random hexadecimal digits: a fresh one, and whether entry is one of NAME's.
std::string temporaryName(const std::string& name);
bool isTemporaryName(const std::string& entry, const std::string& name);

}  // namespace platform
