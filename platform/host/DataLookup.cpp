#include "platform/host/DataLookup.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/BuildConfig.h"
#ifdef _WIN32
#include "platform/host/win/KnownFolders.h"
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {

// The file every data folder has; the game cannot draw a letter without it.
constexpr const char* kMarkerFile = "space.fnt";

// The XDG base-directory default, used when the variable is unset or empty.
constexpr const char* kDefaultXdgDataDirs = "/usr/local/share:/usr/share";

bool holdsData(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / kMarkerFile, ec);
}

// Entries that are not absolute are ignored, as the XDG rules require: a relative one would
// depend on the directory the game was started from.
std::vector<fs::path> xdgCandidates(const std::optional<std::string>& variable) {
    const std::string value = variable && !variable->empty() ? *variable : kDefaultXdgDataDirs;
    std::vector<fs::path> out;
    std::string::size_type start = 0;
    while (start <= value.size()) {
        const auto end = std::min(value.find(':', start), value.size());
        const fs::path entry(value.substr(start, end - start));
        if (entry.is_absolute()) out.push_back(entry / "space4");
        start = end + 1;
    }
    return out;
}

fs::path runningProgram(const char* argv0) {
#ifdef _WIN32
    if (fs::path exe = win::programFile(); !exe.empty()) return exe;
#endif
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0 && *argv0) exe = fs::absolute(argv0, ec);
    return exe;
}

}  // namespace

DataLookupResult findDataDir(const DataLookupInputs& in) {
    DataLookupResult result;
    std::error_code ec;
    if (!in.commandLine.empty()) {
        // The player's own choice is taken as it stands, so that a damaged data folder is
        // reported by the file that is wrong with it rather than passed over.
        result.tried.push_back(in.commandLine);
        if (fs::is_directory(in.commandLine, ec)) result.folder = in.commandLine;
        return result;
    }
    std::vector<fs::path> candidates;
    if (!in.configured.empty()) candidates.push_back(in.configured);
    if (!in.program.empty()) {
        const fs::path here = in.program.parent_path();
        candidates.push_back(here / "data");
        candidates.push_back((here / SPACE4_DATA_DIR_FROM_BIN_DIR).lexically_normal());
    }
    for (fs::path& p : xdgCandidates(in.xdgDataDirs)) candidates.push_back(std::move(p));
    for (const fs::path& candidate : candidates) {
        result.tried.push_back(candidate);
        if (holdsData(candidate)) {
            result.folder = candidate;
            break;
        }
    }
    return result;
}

DataLookupResult findDataDir(const fs::path& commandLine, const fs::path& configured, const char* argv0) {
    DataLookupInputs in;
    in.commandLine = commandLine;
    in.configured = configured;
    in.program = runningProgram(argv0);
    if (const char* xdg = std::getenv("XDG_DATA_DIRS")) in.xdgDataDirs = xdg;
    return findDataDir(in);
}

std::string describeMissingData(const DataLookupResult& result) {
    std::string text = "no game data (";
    text.append(kMarkerFile).append(") found; looked in:");
    for (const fs::path& p : result.tried) text += "\n  " + p.string();
    if (result.tried.empty()) text += " nowhere";
    return text;
}

}  // namespace platform
