/*
 * Reads tolerate a short buffer and writes enlarge it, so a file image can be built up from an
 * empty vector.
 */
#include "space4/SaveGameFile.h"

namespace space4 {

int16_t SaveGameFile::readRecord(const std::vector<uint8_t>& bytes, int n) {
    const size_t at = size_t(n - 1) * kRecordSize;
    const auto byteAt = [&](size_t i) -> unsigned { return i < bytes.size() ? bytes[i] : 0u; };
    return int16_t(uint16_t(byteAt(at) | (byteAt(at + 1) << 8)));
}

void SaveGameFile::writeRecord(std::vector<uint8_t>& bytes, int n, int16_t value) {
    const size_t at = size_t(n - 1) * kRecordSize;
    // Only the value's two bytes are required: record 13 starts at 1536 and needs 1538 bytes.
    if (bytes.size() < at + 2) bytes.resize(at + 2, 0);
    bytes[at] = uint8_t(uint16_t(value) & 0xFF);
    bytes[at + 1] = uint8_t(uint16_t(value) >> 8);
}

}  // namespace space4
