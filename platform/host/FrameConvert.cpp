/*
 * Turns palette indices into 32-bit pixels in two steps: a table of 256 ready-made colours is
 * built once, then each pixel is a single lookup in it. convertFrame does both for a whole
 * picture; convertRows takes a table made beforehand, so a caller can redo just some rows.
 */
#include "platform/host/FrameConvert.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::array<uint32_t, 256> argbPalette(const std::array<uint8_t, 768>& palette) {
    std::array<uint32_t, 256> argb{};
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t r = widenComponent(palette[3 * i]);
        uint32_t g = widenComponent(palette[3 * i + 1]);
        uint32_t b = widenComponent(palette[3 * i + 2]);
        // Full red (63, 0, 0) widens to 255 and gives 0xFFFF0000.
        argb[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    return argb;
}

std::array<uint32_t, 256> rgbaPalette(const std::array<uint8_t, 768>& palette) {
    std::array<uint32_t, 256> rgba{};
    for (size_t i = 0; i < rgba.size(); ++i) {
        const uint8_t bytes[4] = {widenComponent(palette[3 * i]), widenComponent(palette[3 * i + 1]),
                                  widenComponent(palette[3 * i + 2]), 0xFF};
        // Copying bytes keeps red first in memory whatever the machine's byte order, which shifts
        // would not.
        std::memcpy(&rgba[i], bytes, sizeof bytes);
    }
    return rgba;
}

void convertFrame(const Frame& frame, void* dst, int pitchBytes) {
    std::array<uint32_t, 256> colours;
    // A hidden picture still goes through convertRows, with every index mapped to opaque black.
    colours.fill(0xFF000000u);
    // The whole picture goes through one palette, as the DAC does it: a palette change shows on
    // every pixel of the next frame at once.
    if (pictureVisible(frame)) colours = argbPalette(frame.palette);
    convertRows(frame.pixels, {0, kScreenHeight}, colours, dst, pitchBytes);
}

void convertRows(const ScreenPixels& pixels, RowSpan rows, const std::array<uint32_t, 256>& colours,
                 void* dst, int pitchBytes) {
    auto* base = static_cast<uint8_t*>(dst);
    for (int y = rows.first; y < rows.last; ++y) {
        const uint8_t* src = pixels.data() + size_t(y) * kScreenWidth;
        // dst is the start of row 0 even when rows begins further down.
        uint32_t* row = reinterpret_cast<uint32_t*>(base + size_t(y) * pitchBytes);
        for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[src[x]];
    }
}

}  // namespace platform
