#pragma once
// ZSoft PCX pictures: version 5, run-length encoded, 8 bits per pixel, one plane, with the
// 256-colour palette (0Ch and 768 bytes) at the end of the file.
//
// The decoder takes any bytes and never reads outside them: whatever it does not support
// (another version, depth or plane count, a truncated run, a missing palette, an absurd size)
// it refuses with a reason.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::pcx {

constexpr int kMaxDimension = 4096;  // larger pictures are refused rather than allocated

struct Info {
    int width = 0, height = 0;
    int bitsPerPixel = 0;
    int colours = 0;                     // 2 to the bits per pixel
    std::array<uint8_t, 768> palette{};  // as stored, 0..255 per component
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;         // width * height, row by row
    std::array<uint8_t, 768> palette{};  // as stored, 0..255 per component
};

// Header and palette only.
std::optional<Info> info(std::span<const uint8_t> file, std::string* why = nullptr);
// The whole picture.
std::optional<Image> decode(std::span<const uint8_t> file, std::string* why = nullptr);
// Version 5, RLE, 8 bits, one plane, the palette at the end. Runs never cross a line end.
std::vector<uint8_t> encode(const Image& image);

}  // namespace platform::pcx
