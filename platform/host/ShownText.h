#pragma once
// Text from a file or a command line as a message shows it: cut to a readable length, and control
// characters made visible, so that a token of megabytes or of binary noise gives one line.
#include <string>
#include <string_view>

namespace platform {

std::string shownText(std::string_view text);

}  // namespace platform
