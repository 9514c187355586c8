#pragma once
// The folders Windows keeps for each user, asked of the system by their known-folder ids (never
// read from environment strings, which a launcher may have changed or left in another code page).
#include <filesystem>

namespace platform::win {

enum class KnownFolder {
    RoamingAppData,  // settings that travel with the user: %APPDATA%
    LocalAppData,    // what stays on this machine: %LOCALAPPDATA%
    Pictures,
};

// Empty when the system has no such folder for the user.
std::filesystem::path knownFolder(KnownFolder which);
// The running program's own file, from the system rather than the command line.
std::filesystem::path programFile();

}  // namespace platform::win
