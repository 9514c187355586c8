#pragma once
// Writes a Creative Voice File: the 26-byte header, 8-bit sound data blocks, the terminator.
#include <cstdint>
#include <vector>

namespace sounds {

// Time constant for a sample rate: rate = 1,000,000 / (256 - TC).
constexpr uint8_t timeConstantFor(uint32_t rate) { return uint8_t(256 - (1'000'000 + rate / 2) / rate); }
// The rate the card really plays at for a time constant.
constexpr double rateOf(uint8_t timeConstant) { return 1e6 / (256 - timeConstant); }

inline std::vector<uint8_t> vocFile(const std::vector<uint8_t>& samples, uint8_t timeConstant) {
    constexpr char kIdentification[] = "Creative Voice File";
    constexpr uint16_t kVersion = 0x010A;  // 1.10
    constexpr uint16_t kCheck = uint16_t(~kVersion + 0x1234);
    std::vector<uint8_t> f(kIdentification, kIdentification + 19);
    auto word = [&](uint16_t w) {
        f.push_back(uint8_t(w));
        f.push_back(uint8_t(w >> 8));
    };
    f.push_back(0x1A);
    word(26);  // the first block follows the header
    word(kVersion);
    word(kCheck);
    // One type 1 block: 24-bit length, time constant, pack 0 (unpacked 8-bit), the samples.
    uint32_t length = uint32_t(samples.size()) + 2;
    f.push_back(1);
    f.push_back(uint8_t(length));
    f.push_back(uint8_t(length >> 8));
    f.push_back(uint8_t(length >> 16));
    f.push_back(timeConstant);
    f.push_back(0);
    f.insert(f.end(), samples.begin(), samples.end());
    f.push_back(0);  // terminator
    return f;
}

}  // namespace sounds
