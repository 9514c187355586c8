// The graphics kit against the rules the game relies on: inclusive corners in either order,
// clipping, the palette's timing, blocks and sprites, text cells (whole_range_test.cpp takes
// each operation over its whole range).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "KitRig.h"

namespace {

using kit_rig::Kit;

TEST_F(Kit, BoxesTakeCornersInEitherOrderAndIncludeThem) {
    struct Case {
        int x1, y1, x2, y2;
    };
    for (Case c : {Case{10, 20, 14, 22}, Case{14, 22, 10, 20}, Case{14, 20, 10, 22}}) {
        g.setGraphicsMode();
        g.fillBox(1, 7, int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2));
        EXPECT_EQ(count(7), 5 * 3);
        EXPECT_EQ(at(10, 20), 7);
        EXPECT_EQ(at(14, 22), 7);
        EXPECT_EQ(at(15, 22), 0);
        g.setGraphicsMode();
        g.drawBox(1, 9, int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2));
        EXPECT_EQ(count(9), 5 * 3 - 3);  // the outline only: the middle row's inside is left
        EXPECT_EQ(at(12, 21), 0);
    }
}

TEST_F(Kit, DrawingIsClippedToTheScreen) {
    g.fillBox(1, 5, -100, -100, 700, 600);
    EXPECT_EQ(count(5), 640 * 480);
    g.setGraphicsMode();
    // The line falls one row per column, so only (630, 470) to (639, 479) are on the screen: ten
    // pixels.
    g.drawLine(1, 3, 630, 470, 700, 540);  // leaves the screen at the corner
    EXPECT_EQ(count(3), 10);
    EXPECT_EQ(at(639, 479), 3);
    // One column past the right edge and one before the left. Neither may wrap round to a
    // neighbouring row, which the count over the whole frame would show.
    g.drawPoint(1, 4, 640, 10);
    g.drawPoint(1, 4, -1, 10);
    EXPECT_EQ(count(4), 0);
    EXPECT_EQ(g.readPixel(640, 480), 0);
    EXPECT_EQ(g.readPixel(-5, 3), 0);
}

TEST_F(Kit, ModeZeroDrawsNothing) {
    // The first argument is the drawing mode, 1 in the other tests.
    g.fillBox(0, 5, 0, 0, 10, 10);
    g.drawLine(0, 5, 0, 0, 10, 10);
    g.drawPoint(0, 5, 1, 1);
    EXPECT_EQ(count(5), 0);
}

TEST_F(Kit, GetBlockAndPutSpriteRoundTripWithTransparency) {
    g.drawLine(1, 245, 100, 50, 103, 50);
    g.drawPoint(1, 12, 101, 51);
    std::array<int16_t, 76> block{};
    g.getBlock(100, 50, 103, 51, block);
    // The block's first two words hold the extents less one: 103 - 100 = 3 and 51 - 50 = 1.
    EXPECT_EQ(block[0], 3);
    EXPECT_EQ(block[1], 1);
    // Repaints the area in 1 so that the outcomes can be told apart: a skipped pixel stays 1, a
    // copied one takes the block's colour.
    g.fillBox(1, 1, 100, 50, 103, 51);
    g.putSprite(1, 245, 100, 50, block);
    EXPECT_EQ(at(100, 50), 1);  // 245 in the block is transparent
    EXPECT_EQ(at(101, 51), 12);
    // This pixel was 0 when captured and is written as 0, so only the colour passed as transparent
    // is skipped, not black.
    EXPECT_EQ(at(100, 51), 0);
}

TEST_F(Kit, PaletteWritesKeepStepWithTheRetraceAndReadBack) {
    std::array<uint8_t, 768> p{};
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t((i * 7 + 1) % 64);  // every entry its own
    const platform::Nanos start = machine.now();
    g.writePalette(p, 0, 255);
    // The write waits on machine time and finishes exactly on a retrace boundary.
    EXPECT_GT(machine.now(), start);
    EXPECT_EQ(machine.now() % platform::kRetracePeriod, 0);
    EXPECT_EQ(g.frame().palette, p);
    // A part written from its own place in the buffer, and a part read back into its place.
    std::array<uint8_t, 768> part{};
    // Entry 10 lives at bytes 30 to 32 of the buffer, and the write takes it from there, not from
    // the buffer's start.
    part[30] = 1, part[31] = 2, part[32] = 3;
    g.writePalette(part, 10, 10);
    EXPECT_EQ(g.frame().palette[30], 1);
    EXPECT_EQ(g.frame().palette[33], p[33]);
    std::array<uint8_t, 768> back{};
    // Entries 11 and 12 fill bytes 33 to 38; bytes 30 and 39, outside them, must keep their zeros.
    g.readPalette(back, 11, 12);
    EXPECT_EQ(back[33], p[33]);
    EXPECT_EQ(back[38], p[38]);
    EXPECT_EQ(back[30], 0);
    EXPECT_EQ(back[39], 0);
}

TEST_F(Kit, TextPaintsWholeCellsAndIsCutAt1280Pixels) {
    // Two header bytes, width and height, then 16 bytes for each of 256 characters, one byte per
    // row with the leftmost pixel in the high bit.
    std::vector<uint8_t> font(4098, 0);
    font[0] = 4;  // 4 wide, 2 high
    font[1] = 2;
    font[2 + 16 * 'A'] = 0x80;      // top-left pixel
    font[2 + 16 * 'A' + 1] = 0x10;  // bottom-right pixel of a 4-wide cell
    font[2 + 16 * 'A' + 2] = 0xFF;  // row 2 lies beyond the height: ignored
    g.installFont(font);
    g.drawText(1, 10, 20, "AA", 0, 0);
    EXPECT_EQ(at(0, 0), 10);
    EXPECT_EQ(at(1, 0), 20);
    EXPECT_EQ(at(3, 1), 10);
    EXPECT_EQ(at(4, 0), 10);
    EXPECT_EQ(at(0, 2), 0);
    // Two cells of 4 by 2 make 16 pixels, so the background is painted as well as the glyph.
    EXPECT_EQ(count(10) + count(20), 16);
    // 400 cells of 4 pixels from x = -1000: only the first 320 (1280 pixels) are drawn, so
    // the text ends at x = 279.
    g.setGraphicsMode();
    g.drawText(1, 10, 20, std::string(400, 'A'), -1000, 100);
    // Column 279 is the last of its cell, where the glyph's top row is clear, hence the background
    // colour.
    EXPECT_EQ(at(279, 100), 20);
    EXPECT_EQ(at(280, 100), 0);
}

TEST_F(Kit, APictureThatCannotBeShownIsReportedToTheHostOnceARun) {
    EXPECT_NE(g.pcxPut(1, 0, 0, "ship1.pcx"), 0);
    EXPECT_NE(g.pcxPut(1, 0, 0, "SHIP1.PCX"), 0);  // the same file, named as DOS would match it
    ASSERT_EQ(console.reports.size(), 1u);
    EXPECT_EQ(console.reports[0].rfind("picture \"ship1.pcx\" not shown: ", 0), 0u) << console.reports[0];
}

}  // namespace

namespace {

using kit_rig::Kit;

// A host compares only the rows written since the frame it showed: every operation that changes
// a row's pixels marks that row with a serial above the frame's before it.
TEST_F(Kit, EveryRowAnOperationChangesIsMarkedWritten) {
    platform::DataDirectory pictures{SPACE4_DATA_DIR_FOR_TESTS};
    platform::Graphics withPictures{machine, console, trace, pictures};
    std::vector<uint8_t> font(4098, 0xFF);
    font[0] = 8, font[1] = 16;
    std::array<int16_t, 2 + 8> sprite{3, 3};
    std::fill(sprite.begin() + 2, sprite.end(), int16_t(0x0505));
    struct Case {
        const char* what;
        std::function<void(platform::Graphics&)> draw;
    };
    const Case cases[] = {
        {"mode set", [](auto& k) { k.setGraphicsMode(); }},
        {"box", [](auto& k) { k.fillBox(1, 3, 10, 10, 20, 300); }},
        {"line", [](auto& k) { k.drawLine(1, 4, 0, 0, 639, 479); }},
        {"point", [](auto& k) { k.drawPoint(1, 6, 5, 477); }},
        {"sprite", [&](auto& k) { k.putSprite(1, 0, 100, 200, sprite); }},
        {"text", [&](auto& k) { k.installFont(font), k.drawText(1, 9, 2, "AB", 30, 40); }},
        {"picture", [](auto& k) { k.pcxPut(1, 0, 0, "title.pcx"); }},
    };
    for (const Case& c : cases) {
        withPictures.fillBox(1, 1, 0, 0, 639, 479);
        const auto before = std::make_unique<platform::Frame>(withPictures.frame());
        c.draw(withPictures);
        const platform::Frame& after = withPictures.frame();
        int changed = 0;
        for (int y = 0; y < platform::kScreenHeight; ++y) {
            const auto row = ptrdiff_t(y) * platform::kScreenWidth;
            if (std::equal(after.pixels.begin() + row, after.pixels.begin() + row + platform::kScreenWidth,
                           before->pixels.begin() + row))
                continue;
            ++changed;
            EXPECT_GT(after.rowSerial[size_t(y)], before->serial) << c.what << ", row " << y;
        }
        EXPECT_GT(changed, 0) << c.what << " changed nothing";
    }
}

}  // namespace
