#pragma once
// How an adapter's frame looks, as opposed to what its memory holds.
#include <array>
#include <cstdint>

#include "platform/kits/Console.h"

namespace platform {

// The palette entries whose colour is not black.
inline std::array<bool, 256> colouredEntries(const std::array<uint8_t, 768>& palette) {
    std::array<bool, 256> coloured{};
    for (size_t i = 0; i < coloured.size(); ++i)
        coloured[i] = (palette[3 * i] | palette[3 * i + 1] | palette[3 * i + 2]) != 0;
    return coloured;
}

}  // namespace platform
