#include "platform/kits/SaveParts.h"

#include <algorithm>
#include <random>

namespace platform {

namespace {

constexpr const char* kTemporarySuffix = ".tmp";
constexpr size_t kTemporaryDigits = 8;

}  // namespace

std::string temporaryName(const std::string& name) {
    static std::mt19937 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "." + name + "-";
    for (size_t i = 0; i < kTemporaryDigits; ++i) out += kDigits[generator() & 15];
    return out + kTemporarySuffix;
}

bool isTemporaryName(const std::string& entry, const std::string& name) {
    const std::string head = "." + name + "-";
    const std::string tail = kTemporarySuffix;
    if (entry.size() != head.size() + kTemporaryDigits + tail.size()) return false;
    if (entry.compare(0, head.size(), head) != 0) return false;
    if (entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0) return false;
    return std::all_of(entry.begin() + long(head.size()), entry.end() - long(tail.size()),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void putPatches(std::vector<uint8_t>& chunk, uint64_t at, const std::vector<FilePatch>& patches) {
    for (const FilePatch& p : patches)
        for (size_t i = 0; i < p.bytes.size(); ++i)
            if (p.offset + i >= at && p.offset + i < at + chunk.size()) chunk[size_t(p.offset + i - at)] = p.bytes[i];
}

uint64_t patchedLength(uint64_t end, const std::vector<FilePatch>& patches) {
    for (const FilePatch& p : patches) end = std::max(end, p.offset + p.bytes.size());
    return end;
}

}  // namespace platform
