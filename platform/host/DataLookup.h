#pragma once
// Where the game's data folder is: the first folder holding "space.fnt" among, in order, the
// folder named on the command line, the one named in the config file, the folder "data" beside
// the program (a build tree), the installation's share/space4 reached from the program's own
// folder (so an installed tree still works after it is moved), and space4/ below each entry of
// $XDG_DATA_DIRS. No path of the machine the program was built on is compiled in.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DataLookupInputs {
    std::filesystem::path commandLine;       // --data; empty when not given
    std::filesystem::path configured;        // the config file's folder; empty when not set
    std::filesystem::path program;           // the running program's file, absolute
    std::optional<std::string> xdgDataDirs;  // $XDG_DATA_DIRS as set, or nothing
};

struct DataLookupResult {
    std::optional<std::filesystem::path> folder;  // nothing when no place holds the data
    std::vector<std::filesystem::path> tried;     // every place looked at, in order
};

// A folder named on the command line is the player's explicit choice: it alone is tried, and
// taken when it is a folder at all.
DataLookupResult findDataDir(const DataLookupInputs& inputs);

// The places of findDataDir for the running program and its environment.
DataLookupResult findDataDir(const std::filesystem::path& commandLine,
                             const std::filesystem::path& configured, const char* argv0);

// "no game data ... looked in:" followed by every place, one a line.
std::string describeMissingData(const DataLookupResult& result);

}  // namespace platform
