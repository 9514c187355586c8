#pragma once
// The player's config file, in the INI style: `name = value` lines, blank lines and comments
// (from ';' or '#' at the start of a line, or after a blank behind a value). A value may stand in
// double quotes to keep a ';' or a '#' of its own. A UTF-8 byte-order mark, as Notepad writes one,
// is skipped; sections are not part of the format.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct ConfigLine {
    std::string name, value;
    size_t line = 0;  // from 1
};

// The settings of the file in their order, or false with what is wrong in *error: "cannot read
// the config file FILE: why" (it is missing, not a regular file, or longer than
// kLongestPlayerFile), or "FILE, line N: what" for a line that is no setting.
bool readConfigFile(const std::filesystem::path& file, std::vector<ConfigLine>& lines, std::string* error);

// "FILE, line N: what"
std::string configLineError(const std::filesystem::path& file, size_t line, const std::string& what);

}  // namespace platform
