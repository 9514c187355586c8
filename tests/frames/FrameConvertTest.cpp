/*
 * Checks how 6-bit palette colours become 32-bit pixels: one component alone, then whole frames
 * written into a texture, then a palette table in another byte order. The components 63, 32 and 1
 * recur because they widen to 255, 130 and 4, so swapped channels would show. Each test builds its
 * own input and shares no state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/host/FrameConvert.h"

namespace platform {
namespace {

TEST(FrameConvert, SixBitComponentsSpanTheFullEightBitRange) {
    EXPECT_EQ(widenComponent(0), 0);
    EXPECT_EQ(widenComponent(1), 4);
    EXPECT_EQ(widenComponent(32), 130);
    EXPECT_EQ(widenComponent(63), 255);
    EXPECT_EQ(widenComponent(0x40 | 63), 255);  // the DAC ignores the two top bits
    // Adding 31 before the division by 63 rounds to the nearest integer: c = 32 gives 8191 / 63 =
    // 130.
    for (int c = 0; c < 64; ++c) {
        // Never more than one step off c * 255 / 63 rounded.
        EXPECT_NEAR(widenComponent(uint8_t(c)), (c * 255 + 31) / 63, 1) << c;
    }
}

TEST(FrameConvert, PixelsGoThroughThePaletteRowByRowIntoAPaddedTexture) {
    auto frame = std::make_unique<Frame>();
    frame->graphicsMode = true;
    frame->palette[3 * 7 + 0] = 63;
    frame->palette[3 * 7 + 1] = 32;
    frame->palette[3 * 7 + 2] = 1;
    frame->pixels[kScreenWidth * 5 + 9] = 7;
    const int pitch = kScreenWidth * 4 + 64;  // textures may pad their rows
    std::vector<uint8_t> texture(size_t(pitch) * kScreenHeight, 0xAB);
    convertFrame(*frame, texture.data(), pitch);

    auto at = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, &texture[size_t(y) * pitch + size_t(x) * 4], 4);
        return v;
    };
    // Alpha FF on top, then red 63 as FF, green 32 as 82, blue 1 as 04.
    EXPECT_EQ(at(9, 5), 0xFFFF8204u);
    EXPECT_EQ(at(8, 5), 0xFF000000u);
    EXPECT_EQ(at(kScreenWidth - 1, kScreenHeight - 1), 0xFF000000u);
    EXPECT_EQ(texture[size_t(pitch) * 5 + kScreenWidth * 4], 0xAB);  // padding left alone
}

TEST(FrameConvert, DisplayOffAndTextModeShowBlack) {
    auto frame = std::make_unique<Frame>();
    // Every colour is white, so black can only come from the display and mode flags.
    frame->palette.fill(63);
    frame->graphicsMode = true;
    frame->displayOn = false;
    std::vector<uint32_t> texture(size_t(kScreenWidth) * kScreenHeight, 0);
    convertFrame(*frame, texture.data(), kScreenWidth * 4);
    EXPECT_EQ(texture[12345], 0xFF000000u);

    frame->displayOn = true;
    frame->graphicsMode = false;
    // Zero again, alpha included, so the opaque black expected below cannot be left over from the
    // first conversion.
    texture.assign(texture.size(), 0);
    convertFrame(*frame, texture.data(), kScreenWidth * 4);
    EXPECT_EQ(texture[12345], 0xFF000000u);
}

TEST(FrameConvert, TheCanvasTakesRedGreenBlueAndAlphaInMemoryOrder) {
    std::array<uint8_t, 768> palette{};
    palette[3 * 5 + 0] = 63;
    palette[3 * 5 + 1] = 32;
    palette[3 * 5 + 2] = 1;
    const std::array<uint32_t, 256> rgba = rgbaPalette(palette);
    // Compared byte by byte, so the expected order does not depend on the machine's endianness.
    uint8_t bytes[4];
    std::memcpy(bytes, &rgba[5], 4);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 130);
    EXPECT_EQ(bytes[2], 4);
    EXPECT_EQ(bytes[3], 255);
    std::memcpy(bytes, &rgba[0], 4);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2], 0);
    EXPECT_EQ(bytes[3], 255);  // opaque black
}

}  // namespace
}  // namespace platform
