#pragma once
// Paths and the program's strings. Every string of the program is UTF-8: the command line's
// paths, the messages. A path made by the system (a known folder, the program's own) keeps the
// system's form, which on Windows is UTF-16, so these convert at the one place where the two
// meet instead of through the C library's narrow names, which there are the ANSI code page's.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8Of(const std::filesystem::path& path);
// fopen by path: a name of any script opens on Windows too. Null with errno set on failure.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

}  // namespace platform
