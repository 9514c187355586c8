/*
 * Makes and recognises a save's temporary names; both functions share the suffix and digit count,
 * so what one makes the other accepts.
 */
#include "platform/kits/SaveParts.h"

#include <algorithm>
#include <memory>
#include <random>

namespace platform {

namespace {

constexpr const char* kTemporarySuffix = ".tmp";
constexpr size_t kTemporaryDigits = 8;

}  // namespace

std::string temporaryName(const std::string& name) {
    // The device (kilobytes of state) is made on the heap, once, just to seed the generator.
    static std::mt19937 generator{(*std::make_unique<std::random_device>())()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "." + name + "-";
    // The low four bits pick one of 16 digits, so 0x2B gives 'b'.
    for (size_t i = 0; i < kTemporaryDigits; ++i) out += kDigits[generator() & 15];
    return out + kTemporarySuffix;
}

bool isTemporaryName(const std::string& entry, const std::string& name) {
    const std::string head = "." + name + "-";
    const std::string tail = kTemporarySuffix;
    // For the name "A" the length must be 3 + 8 + 4 = 15; this exact match also keeps the compares
    // and iterators below in range.
    if (entry.size() != head.size() + kTemporaryDigits + tail.size()) return false;
    if (entry.compare(0, head.size(), head) != 0) return false;
    if (entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0) return false;
    return std::all_of(entry.begin() + long(head.size()), entry.end() - long(tail.size()),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace platform
