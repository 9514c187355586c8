/*
 * Chooses the folder a screenshot goes to and a file name not yet used there. The folder search
 * tries its candidates in order, and one that is unset or no longer a folder falls through to the
 * next. Parsing the user-dirs text is kept apart from reading it, with the home folder passed in.
 * File names come from a time and a counter, which rises until a name is free.
 */
#include "platform/host/sdl/Screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include "platform/host/win/KnownFolders.h"
#endif

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The error_code overload makes a missing or unreadable path count as no folder instead of
// throwing.
bool isFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string picturesDirFromUserDirs(std::string_view userDirs, std::string_view home) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    size_t at = 0;
    while (at < userDirs.size()) {
        size_t end = userDirs.find('\n', at);
        if (end == std::string_view::npos) end = userDirs.size();
        std::string_view line = userDirs.substr(at, end - at);
        // After a last line without a newline this is size() + 1, which ends the loop.
        at = end + 1;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        line.remove_prefix(first);
        if (!line.starts_with(kKey)) continue;
        std::string_view value = line.substr(kKey.size());
        // The file's form is NAME="$HOME/path" or NAME="/absolute/path".
        if (value.size() >= 2 && value.front() == '"') {
            size_t close = value.find('"', 1);
            // For "$HOME/Bilder" in quotes, close is 13 and the 12 characters between are kept;
            // without a closing quote, the rest of the line is.
            value = value.substr(1, close == std::string_view::npos ? value.size() - 1 : close - 1);
        }
        std::string path;
        if (value.starts_with("$HOME")) {
            path = std::string(home) + std::string(value.substr(5));
        } else {
            path = std::string(value);
        }
        return path;
    }
    return {};
}

fs::path defaultScreenshotFolder() {
#ifdef _WIN32
    if (const fs::path pictures = win::knownFolder(win::KnownFolder::Pictures); isFolder(pictures))
        return pictures;
#endif
    const std::string fromEnv = envOrEmpty("XDG_PICTURES_DIR");
    if (isFolder(fromEnv)) return fromEnv;

    const std::string home = envOrEmpty("HOME");
    std::string configHome = envOrEmpty("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty()) configHome = home + "/.config";
    if (!configHome.empty()) {
        const fs::path userDirs = fs::path(configHome) / "user-dirs.dirs";
        std::error_code ec;
        if (fs::is_regular_file(userDirs, ec)) {
            const fs::path named = picturesDirFromUserDirs(readFile(userDirs), home);
            if (isFolder(named)) return named;
        }
    }
    if (!home.empty() && isFolder(fs::path(home) / "Pictures")) return fs::path(home) / "Pictures";

    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path(".") : cwd;
}

std::string screenshotFileName(const std::tm& t, int n) {
    char name[96];
    // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 2 gives 202403.
    std::snprintf(name, sizeof name, "space4-%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    std::string s = name;
    if (n > 0) s += "-" + std::to_string(n);
    return s + ".png";
}

fs::path nextScreenshotPath(const fs::path& folder, const std::tm& t) {
    for (int n = 0;; ++n) {
        fs::path p = folder / screenshotFileName(t, n);
        std::error_code ec;
        // An error also reads as not existing, so a folder that can't be examined ends the loop at
        // once rather than counting forever.
        if (!fs::exists(p, ec)) return p;
    }
}

}  // namespace platform
