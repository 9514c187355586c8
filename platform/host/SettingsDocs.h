#pragma once
// The parts of the README and of the manual page that the settings' table writes: the command
// line (as --help prints it), the config file's settings, and the manual's OPTIONS section.
// `cmake --build build --target settings_docs` writes them into place; a test fails while the
// checked-in text differs.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The README with its generated parts made anew: the text between the lines
// "<!-- settings: NAME -->" and "<!-- settings: end -->" for NAME "options" and "table".
// Nothing when a pair of markers is missing.
std::optional<std::string> withReadmeSettings(std::string_view readme);

// The manual page with its OPTIONS section (from ".SH OPTIONS" to the next ".SH") made anew.
std::optional<std::string> withManualOptions(std::string_view manual);

}  // namespace platform
