#pragma once
// Where F12 puts its pictures and what it calls them.
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The user's picture folder: $XDG_PICTURES_DIR, else the one named in the XDG user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs or ~/.config/user-dirs.dirs), else ~/Pictures; each only if
// it is an existing folder. Falls back to the current directory.
std::filesystem::path defaultScreenshotFolder();

// The XDG_PICTURES_DIR entry of a user-dirs.dirs text, with $HOME expanded; empty if none.
std::string picturesDirFromUserDirs(std::string_view userDirs, std::string_view home);

// "space4-YYYYMMDD-HHMMSS.png" for the local time t, or "...-N.png" for the N-th further shot
// within the same second (n > 0).
std::string screenshotFileName(const std::tm& t, int n);

// The first name of that series not yet taken in folder.
std::filesystem::path nextScreenshotPath(const std::filesystem::path& folder, const std::tm& t);

}  // namespace platform
