#pragma once
// The folder the game's data files live in. Names are matched without regard to case, as DOS
// did, and only bare file names are looked up: a name cannot reach outside the folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DataDirectory {
public:
    explicit DataDirectory(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& folder() const { return folder_; }

    // The file of that name, whatever its case; nothing for a missing file or a name that is
    // not a bare file name (a separator, "..", a drive).
    std::optional<std::filesystem::path> find(std::string_view name) const;
    // The whole file; false with a reason when it cannot be read. At most maxBytes are read.
    bool read(std::string_view name, std::vector<uint8_t>& bytes, std::string* why = nullptr,
              size_t maxBytes = 64u << 20) const;

private:
    // The folder's regular files by lower-case name, read once and again only when a name is
    // missing from it or a listed file has gone (so files added or removed meanwhile are seen).
    void list() const;
    std::optional<std::filesystem::path> listed(const std::string& folded) const;

    std::filesystem::path folder_;
    mutable std::map<std::string, std::filesystem::path> listing_;
    mutable bool listed_ = false;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string toLower(std::string_view s);

}  // namespace platform
