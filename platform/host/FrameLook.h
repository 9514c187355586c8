#pragma once
// How an adapter's frame looks on a screen, as opposed to what its memory holds: what every host
// that shows the picture (the window, the page, a screenshot) must agree on.
#include <array>
#include <cstdint>

#include "platform/kits/Console.h"

namespace platform {

using ScreenPixels = std::array<uint8_t, kScreenWidth * kScreenHeight>;

// Whether the adapter shows its picture, rather than black: display off, or the text screen
// (which the hosts show black; its text goes to standard output).
inline bool pictureVisible(const Frame& frame) { return frame.displayOn && frame.graphicsMode; }

// One 6-bit DAC component (0..63) as 8 bits: the top bits repeated below, so 0 stays 0 and 63
// becomes 255. The DAC has six bits per component and ignores the two above them.
constexpr uint8_t widenComponent(uint8_t c) {
    c &= 0x3F;
    return uint8_t((c << 2) | (c >> 4));
}

// The palette entries whose colour is not black.
inline std::array<bool, 256> colouredEntries(const std::array<uint8_t, 768>& palette) {
    std::array<bool, 256> coloured{};
    for (size_t i = 0; i < coloured.size(); ++i)
        coloured[i] = (palette[3 * i] | palette[3 * i + 1] | palette[3 * i + 2]) != 0;
    return coloured;
}

}  // namespace platform
