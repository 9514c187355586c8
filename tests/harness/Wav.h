#pragma once
// The WAV files the program writes (--audio-out), read field by field: the canonical 44-byte
// header of 16-bit mono PCM at the chip's rate, then the samples.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

struct WavFile {
    std::string error;  // the first header field that is not as written: empty when all are
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

inline WavFile readWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), {});
    WavFile w;
    const auto u16 = [&](size_t at) { return uint32_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 44) {
        w.error = "shorter than a header: " + std::to_string(b.size()) + " bytes";
        return w;
    }
    w.rate = u32(24);
    const uint32_t dataBytes = uint32_t(b.size() - 44);
    const struct {
        const char* field;
        bool holds;
    } fields[] = {
        {"RIFF tag", b.compare(0, 4, "RIFF") == 0},
        {"RIFF size (the file less 8 bytes)", u32(4) == b.size() - 8},
        {"WAVE tag", b.compare(8, 4, "WAVE") == 0},
        {"fmt tag", b.compare(12, 4, "fmt ") == 0},
        {"fmt size 16", u32(16) == 16},
        {"format 1 (PCM)", u16(20) == 1},
        {"1 channel", u16(22) == 1},
        {"rate 49716 Hz", w.rate == 49716},
        {"bytes a second (2 a sample)", u32(28) == 2 * 49716},
        {"block of 2 bytes", u16(32) == 2},
        {"16 bits", u16(34) == 16},
        {"data tag", b.compare(36, 4, "data") == 0},
        {"data size (the file less the header)", u32(40) == dataBytes},
        {"whole samples", dataBytes % 2 == 0},
    };
    for (const auto& f : fields)
        if (!f.holds) {
            w.error = f.field;
            return w;
        }
    for (size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(int16_t(u16(i)));
    return w;
}

}  // namespace testing_support
