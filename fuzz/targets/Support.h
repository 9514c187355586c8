#pragma once
// What several targets share: a host that shows and types nothing, for the targets that drive
// one kit alone, and writing a file for the kits that read theirs from a folder.
#include <filesystem>
#include <span>

#include "platform/kits/Console.h"

namespace fuzzing {

class QuietConsole final : public platform::Console {
public:
    void present(const platform::Frame&, platform::Nanos) override {}
    void pollKeyboard(platform::KeyBuffer&, const platform::Frame&, platform::Nanos) override {}
    void textOut(std::string_view) override {}
};

// Writes bytes into a file, replacing it.
void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace fuzzing
