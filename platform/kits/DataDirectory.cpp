/*
 * Finds a data file by name in one folder and loads its bytes. A lookup tries the name as given,
 * then a cached listing keyed by lower-case names, and reads the folder again before giving up.
 * Loading goes through the same lookup, so a name with a separator or a drive is reported as not
 * found. The cache changes inside const methods.
 */
#include "platform/kits/DataDirectory.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace platform {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

std::string toLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower((unsigned char)c));
    return out;
}

namespace {
bool isBareName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}
}  // namespace

// A folder that cannot be opened leaves an empty listing that still counts as read. Where names
// differ only in case, emplace keeps the first one met.
void DataDirectory::list() const {
    listing_.clear();
    listed_ = true;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
        if (entry.is_regular_file(ec))
            listing_.emplace(toLower(entry.path().filename().string()), entry.path());
}

std::optional<std::filesystem::path> DataDirectory::listed(const std::string& folded) const {
    auto it = listing_.find(folded);
    if (it == listing_.end()) return std::nullopt;
    std::error_code ec;
    // The file may have gone since the listing was made; answering nothing here sends find to a
    // fresh one.
    if (!std::filesystem::is_regular_file(it->second, ec)) return std::nullopt;
    return it->second;
}

std::optional<std::filesystem::path> DataDirectory::find(std::string_view name) const {
    if (!isBareName(name)) return std::nullopt;
    std::error_code ec;
    std::filesystem::path exact = folder_ / std::string(name);
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    const std::string folded = toLower(name);
    if (!listed_) list();
    if (auto path = listed(folded)) return path;
    list();  // the folder may have changed since it was read
    return listed(folded);
}

bool DataDirectory::read(std::string_view name, std::vector<uint8_t>& bytes, std::string* why,
                         size_t maxBytes) const {
    auto path = find(name);
    if (!path) {
        if (why) *why = "not found in " + folder_.string();
        return false;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        if (why) *why = "cannot be opened";
        return false;
    }
    // Straight into bytes, a chunk at a time: a buffer of its own would take a small stack's room.
    constexpr size_t kChunk = 64 * 1024;
    bytes.clear();
    while (in && bytes.size() < maxBytes) {
        const size_t at = bytes.size();
        bytes.resize(at + std::min(kChunk, maxBytes - at));
        in.read(reinterpret_cast<char*>(bytes.data() + at), std::streamsize(bytes.size() - at));
        // A 70,000-byte file grows to 65,536, then 131,072, and the second read's count of 4,464
        // trims it to 70,000; that short read also ends the loop.
        bytes.resize(at + size_t(in.gcount()));
    }
    // Reaching the end sets eof and fail but not bad, so it counts as success, as does stopping at
    // maxBytes.
    if (in.bad()) {
        if (why) *why = "read error";
        return false;
    }
    return true;
}

}  // namespace platform
