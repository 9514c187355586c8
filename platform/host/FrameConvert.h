#pragma once
// The adapter's indexed picture turned into the 32-bit pixels a texture or a canvas takes.
#include <array>
#include <cstdint>

#include "platform/host/DirtyRows.h"
#include "platform/host/FrameLook.h"
#include "platform/kits/Console.h"

namespace platform {

// The 256 palette entries as 0xAARRGGBB (opaque): a texture's ARGB8888.
std::array<uint32_t, 256> argbPalette(const std::array<uint8_t, 768>& palette);

// The 256 palette entries as red, green, blue and alpha bytes in memory order: a canvas's
// ImageData.
std::array<uint32_t, 256> rgbaPalette(const std::array<uint8_t, 768>& palette);

// Writes the frame as ARGB8888 rows into dst (pitchBytes apart), or black when the display is
// off or the adapter shows the text screen.
void convertFrame(const Frame& frame, void* dst, int pitchBytes);

// Writes rows [rows.first, rows.last) of pixels, each through colours (the 256 palette entries as
// the destination's pixels, or all black), at their own place in dst.
void convertRows(const ScreenPixels& pixels, RowSpan rows, const std::array<uint32_t, 256>& colours,
                 void* dst, int pitchBytes);

}  // namespace platform
