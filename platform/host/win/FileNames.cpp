// Windows keeps names in UTF-16; the program's strings are UTF-8.
#include "platform/host/FileNames.h"

#include <string>

namespace platform {

std::filesystem::path pathFromUtf8(std::string_view text) {
    // char8_t, not char: the standard library takes plain char for the ANSI code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(path.c_str(), wideMode.c_str());
}

}  // namespace platform
