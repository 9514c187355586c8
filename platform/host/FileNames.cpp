/*
 * Passes names between strings, paths and fopen unchanged, as a POSIX path is itself a narrow
 * string.
 */
#include "platform/host/FileNames.h"

namespace platform {

std::filesystem::path pathFromUtf8(std::string_view text) { return std::filesystem::path(text); }

std::string utf8Of(const std::filesystem::path& path) { return path.string(); }

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

}  // namespace platform
