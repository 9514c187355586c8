#pragma once
// The adapter's indexed picture turned into the 32-bit pixels a texture takes.
#include <array>
#include <cstdint>

#include "platform/host/sdl/DirtyRows.h"
#include "platform/kits/Console.h"

namespace platform {

// One 6-bit DAC component (0..63) as 8 bits: the top bits repeated below, so 0 stays 0 and 63
// becomes 255. The DAC has six bits per component and ignores the two above them.
constexpr uint8_t widenComponent(uint8_t c) {
    c &= 0x3F;
    return uint8_t((c << 2) | (c >> 4));
}

// The 256 palette entries as 0xAARRGGBB (opaque).
std::array<uint32_t, 256> argbPalette(const std::array<uint8_t, 768>& palette);

// Writes the frame as ARGB8888 rows into dst (pitchBytes apart), or black when the display is
// off or the adapter shows the text screen.
void convertFrame(const Frame& frame, void* dst, int pitchBytes);

// Writes rows [rows.first, rows.last) of the frame, each through colours (the 256 palette
// entries as the destination's pixels, or all black), at their own place in dst.
void convertRows(const Frame& frame, RowSpan rows, const std::array<uint32_t, 256>& colours, void* dst,
                 int pitchBytes);

}  // namespace platform
