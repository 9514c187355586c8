// The graphics kit over whole ranges, against models written apart from it: every palette entry
// written and read back, the adapter's whole default palette, lines in every octant, every glyph
// of a font, a block and its sprite pixel by pixel, every shift of a rotation, fades at the
// truncation's edges.
#include <gtest/gtest.h>

#include <set>

#include "KitRig.h"
#include "../harness/LineModel.h"

namespace {

using WholeKit = kit_rig::Kit;

// A palette whose 256 entries all differ from one another and whose components cover 0..63.
std::array<uint8_t, 768> distinctPalette() {
    std::array<uint8_t, 768> p{};
    for (int k = 0; k < 256; ++k) {
        // Red gives k modulo 64 and green's multiple of 16 gives k / 64, so no two entries are
        // alike. For k = 130 the entry is 2, 2 * 16 + 650 % 16 = 42, and 61. Green peaks at 3 * 16
        // + 15 = 63, so every component fits in six bits.
        p[size_t(k * 3)] = uint8_t(k % 64);
        p[size_t(k * 3 + 1)] = uint8_t((k / 64) * 16 + (k * 5) % 16);
        p[size_t(k * 3 + 2)] = uint8_t(63 - k % 64);
    }
    return p;
}

// The VGA BIOS's palette after a mode set, as published: 16 standard colours, 16 greys, nine
// blocks of 24 hues, 8 blacks.
constexpr uint8_t DefaultPaletteTable[768] = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,  // 0
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,  // 8
    0,  0,  0,  5,  5,  5,  8,  8,  8,  11, 11, 11, 14, 14, 14, 17, 17, 17, 20, 20, 20, 24, 24, 24,  // 16
    28, 28, 28, 32, 32, 32, 36, 36, 36, 40, 40, 40, 45, 45, 45, 50, 50, 50, 56, 56, 56, 63, 63, 63,  // 24
    0,  0,  63, 16, 0,  63, 31, 0,  63, 47, 0,  63, 63, 0,  63, 63, 0,  47, 63, 0,  31, 63, 0,  16,  // 32
    63, 0,  0,  63, 16, 0,  63, 31, 0,  63, 47, 0,  63, 63, 0,  47, 63, 0,  31, 63, 0,  16, 63, 0,   // 40
    0,  63, 0,  0,  63, 16, 0,  63, 31, 0,  63, 47, 0,  63, 63, 0,  47, 63, 0,  31, 63, 0,  16, 63,  // 48
    31, 31, 63, 39, 31, 63, 47, 31, 63, 55, 31, 63, 63, 31, 63, 63, 31, 55, 63, 31, 47, 63, 31, 39,  // 56
    63, 31, 31, 63, 39, 31, 63, 47, 31, 63, 55, 31, 63, 63, 31, 55, 63, 31, 47, 63, 31, 39, 63, 31,  // 64
    31, 63, 31, 31, 63, 39, 31, 63, 47, 31, 63, 55, 31, 63, 63, 31, 55, 63, 31, 47, 63, 31, 39, 63,  // 72
    45, 45, 63, 49, 45, 63, 54, 45, 63, 58, 45, 63, 63, 45, 63, 63, 45, 58, 63, 45, 54, 63, 45, 49,  // 80
    63, 45, 45, 63, 49, 45, 63, 54, 45, 63, 58, 45, 63, 63, 45, 58, 63, 45, 54, 63, 45, 49, 63, 45,  // 88
    45, 63, 45, 45, 63, 49, 45, 63, 54, 45, 63, 58, 45, 63, 63, 45, 58, 63, 45, 54, 63, 45, 49, 63,  // 96
    0,  0,  28, 7,  0,  28, 14, 0,  28, 21, 0,  28, 28, 0,  28, 28, 0,  21, 28, 0,  14, 28, 0,  7,   // 104
    28, 0,  0,  28, 7,  0,  28, 14, 0,  28, 21, 0,  28, 28, 0,  21, 28, 0,  14, 28, 0,  7,  28, 0,   // 112
    0,  28, 0,  0,  28, 7,  0,  28, 14, 0,  28, 21, 0,  28, 28, 0,  21, 28, 0,  14, 28, 0,  7,  28,  // 120
    14, 14, 28, 17, 14, 28, 21, 14, 28, 24, 14, 28, 28, 14, 28, 28, 14, 24, 28, 14, 21, 28, 14, 17,  // 128
    28, 14, 14, 28, 17, 14, 28, 21, 14, 28, 24, 14, 28, 28, 14, 24, 28, 14, 21, 28, 14, 17, 28, 14,  // 136
    14, 28, 14, 14, 28, 17, 14, 28, 21, 14, 28, 24, 14, 28, 28, 14, 24, 28, 14, 21, 28, 14, 17, 28,  // 144
    20, 20, 28, 22, 20, 28, 24, 20, 28, 26, 20, 28, 28, 20, 28, 28, 20, 26, 28, 20, 24, 28, 20, 22,  // 152
    28, 20, 20, 28, 22, 20, 28, 24, 20, 28, 26, 20, 28, 28, 20, 26, 28, 20, 24, 28, 20, 22, 28, 20,  // 160
    20, 28, 20, 20, 28, 22, 20, 28, 24, 20, 28, 26, 20, 28, 28, 20, 26, 28, 20, 24, 28, 20, 22, 28,  // 168
    0,  0,  16, 4,  0,  16, 8,  0,  16, 12, 0,  16, 16, 0,  16, 16, 0,  12, 16, 0,  8,  16, 0,  4,   // 176
    16, 0,  0,  16, 4,  0,  16, 8,  0,  16, 12, 0,  16, 16, 0,  12, 16, 0,  8,  16, 0,  4,  16, 0,   // 184
    0,  16, 0,  0,  16, 4,  0,  16, 8,  0,  16, 12, 0,  16, 16, 0,  12, 16, 0,  8,  16, 0,  4,  16,  // 192
    8,  8,  16, 10, 8,  16, 12, 8,  16, 14, 8,  16, 16, 8,  16, 16, 8,  14, 16, 8,  12, 16, 8,  10,  // 200
    16, 8,  8,  16, 10, 8,  16, 12, 8,  16, 14, 8,  16, 16, 8,  14, 16, 8,  12, 16, 8,  10, 16, 8,   // 208
    8,  16, 8,  8,  16, 10, 8,  16, 12, 8,  16, 14, 8,  16, 16, 8,  14, 16, 8,  12, 16, 8,  10, 16,  // 216
    11, 11, 16, 12, 11, 16, 13, 11, 16, 15, 11, 16, 16, 11, 16, 16, 11, 15, 16, 11, 13, 16, 11, 12,  // 224
    16, 11, 11, 16, 12, 11, 16, 13, 11, 16, 15, 11, 16, 16, 11, 15, 16, 11, 13, 16, 11, 12, 16, 11,  // 232
    11, 16, 11, 11, 16, 12, 11, 16, 13, 11, 16, 15, 11, 16, 16, 11, 15, 16, 11, 13, 16, 11, 12, 16,  // 240
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 248
};

TEST_F(WholeKit, TheDefaultPaletteIsThePublishedTableInEveryEntry) {
    const auto& p = platform::Graphics::defaultPalette();
    // ASSERT stops at the first wrong byte, and the message turns its index into a colour and a
    // component: byte 100 is component 1 of colour 33.
    for (size_t i = 0; i < 768; ++i)
        ASSERT_EQ(p[i], DefaultPaletteTable[i]) << "colour " << i / 3 << " component " << i % 3;
    // The fixture's constructor has already set the mode, so the frame holds the default palette
    // without any call here.
    EXPECT_EQ(g.frame().palette, p) << "a mode set installs it";
}

TEST_F(WholeKit, EveryEntryIsWrittenAndReadBackAloneAndAll) {
    const auto p = distinctPalette();
    g.writePalette(p, 0, 255);
    EXPECT_EQ(g.frame().palette, p);
    std::array<uint8_t, 768> all{};
    g.readPalette(all, 0, 255);
    EXPECT_EQ(all, p);
    // One entry at a time: only its three bytes move, from and to its own place.
    for (int k = 0; k < 256; ++k) {
        // The mode set brings the default palette back, so entries written in earlier rounds are
        // gone and every byte but this entry's three can be checked against the table.
        g.setGraphicsMode();
        g.writePalette(p, int16_t(k), int16_t(k));
        // Zeroed, so that a byte the read should have left alone shows up as non-zero.
        std::array<uint8_t, 768> one{};
        g.readPalette(one, int16_t(k), int16_t(k));
        for (size_t i = 0; i < 768; ++i) {
            // Entry k owns bytes 3k to 3k + 2: for k = 10 these are 30, 31 and 32, in the caller's
            // buffer as well as in the palette.
            const bool mine = i / 3 == size_t(k);
            ASSERT_EQ(g.frame().palette[i], mine ? p[i] : DefaultPaletteTable[i])
                << "written " << k << ", byte " << i;
            ASSERT_EQ(one[i], mine ? p[i] : 0) << "read " << k << ", byte " << i;
        }
    }
}

TEST_F(WholeKit, LinesInEveryOctantAndBothDirectionsAreTheModelsPixels) {
    // From the centre to every point of square rings: every octant, both axes, the diagonals,
    // slopes with ties and without; then the same lines drawn from the other end.
    const int cx = 320, cy = 240;
    long lines = 0;
    for (int r : {1, 2, 7, 37}) {
        std::vector<std::pair<int, int>> ends;
        // Each i adds one point to each side of the square. A side leaves out its last corner,
        // which is the first point of the next side, so the ring's 8r points come once each: for r
        // = 1, i = -1 gives the four corners and i = 0 the four middles.
        for (int i = -r; i < r; ++i)
            ends.insert(ends.end(), {{cx + i, cy - r}, {cx + r, cy + i}, {cx - i, cy + r}, {cx - r, cy - i}});
        for (auto [ex, ey] : ends)
            for (bool reverse : {false, true}) {
                // The model gets the ends in the same order as the kit, so where a tie between two
                // pixels depends on the direction, both are asked the same question.
                const int x1 = reverse ? ex : cx, y1 = reverse ? ey : cy, x2 = reverse ? cx : ex,
                          y2 = reverse ? cy : ey;
                g.drawLine(1, 7, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
                const auto want = testing_support::linePixels(x1, y1, x2, y2);
                const std::set<std::pair<int, int>> model(want.begin(), want.end());
                // The window reaches one pixel beyond the ring on every side, so a line that
                // overshoots its end is caught as well as one with gaps.
                for (int y = cy - r - 1; y <= cy + r + 1; ++y)
                    for (int x = cx - r - 1; x <= cx + r + 1; ++x)
                        ASSERT_EQ(at(x, y), model.count({x, y}) ? 7 : 0)
                            << "line (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ") at (" << x
                            << ", " << y << ")";
                // Erasing the window just scanned gives the next line a black ground; a pixel left
                // over would count as that line's own.
                g.fillBox(1, 0, int16_t(cx - r - 1), int16_t(cy - r - 1), int16_t(cx + r + 1),
                          int16_t(cy + r + 1));
                ++lines;
            }
    }
    // A ring of radius r has 8r points and each line is drawn both ways: 2 * 8 * 47 = 752. This
    // guards against the loops passing because they checked less than they should.
    EXPECT_EQ(lines, 2 * 8 * (1 + 2 + 7 + 37));
}

TEST_F(WholeKit, ALineLeavingTheScreenKeepsItsOnScreenPixels) {
    struct Case {
        int x1, y1, x2, y2;
    };
    // The three lines cross the left, the right and the top edge. The second reaches x = 639
    // before y = 480, so it leaves at the side.
    for (Case c : {Case{-30, 100, 50, 121}, Case{600, 470, 700, 490}, Case{10, -9, 13, 30}}) {
        g.setGraphicsMode();
        g.drawLine(1, 9, int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2));
        std::set<std::pair<int, int>> model;
        // The model walks the whole line and only then drops what lies off the screen. The kit
        // must therefore keep the full line's steps: starting afresh from the point where it meets
        // the edge could shift pixels.
        for (auto p : testing_support::linePixels(c.x1, c.y1, c.x2, c.y2))
            if (p.first >= 0 && p.first < 640 && p.second >= 0 && p.second < 480) model.insert(p);
        long drawn = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(x, y) == 9) {
                    ++drawn;
                    EXPECT_TRUE(model.count({x, y})) << x << ", " << y;
                }
        // Every drawn pixel was found in the model, so equal counts mean that none of the model's
        // pixels is missing either.
        EXPECT_EQ(drawn, long(model.size())) << c.x1 << ", " << c.y1;
    }
}

TEST_F(WholeKit, EveryGlyphPaintsItsWholeCellFromTheFontsBits) {
    // A font of 7 x 11 cells whose every glyph differs: row r of glyph c is a mix of c and r.
    std::vector<uint8_t> font(4098, 0);
    const int w = 7, h = 11;
    font[0] = w, font[1] = h;
    // The sum is cut to its low byte: glyph 65, row 1 gives 2405 + 101 + 8 = 2514, which leaves
    // 210. Row 0 is 37c modulo 256, and as 37 is odd, no two glyphs share that byte.
    const auto rowBits = [](int c, int r) { return uint8_t((c * 37 + r * 101 + (c >> 3) * r) & 0xFF); };
    // A glyph takes 16 bytes whatever the cell's height, so glyph c starts at 2 + 16c. The unused
    // rows are filled too, so that painting them would show.
    for (int c = 0; c < 256; ++c)
        for (int r = 0; r < 16; ++r) font[size_t(2 + 16 * c + r)] = rowBits(c, r);  // rows 11..15 unused
    g.installFont(font);
    for (int line = 0; line < 4; ++line) {
        std::string text;
        // Codes from 128 up are negative where char is signed, so the kit has to take them as
        // unsigned to find the glyph. Code 0 is among them as well: the string carries its length,
        // and the text must not end there.
        for (int i = 0; i < 64; ++i) text += char(line * 64 + i);
        g.drawText(1, 200, 100, text, 3, int16_t(5 + line * h));
    }
    for (int y = 0; y < 5 + 4 * h + 2; ++y)
        for (int x = 0; x < 3 + 64 * w + 2; ++x) {
            int want = 0;  // outside every cell
            if (x >= 3 && x < 3 + 64 * w && y >= 5 && y < 5 + 4 * h) {
                // The pixel is traced back to its glyph: (10, 16) lies in line (16 - 5) / 11 = 1
                // and cell (10 - 3) / 7 = 1, so it is glyph 65, row 0, column 0.
                const int c = ((y - 5) / h) * 64 + (x - 3) / w, r = (y - 5) % h, col = (x - 3) % w;
                // Bit 7 is the leftmost pixel, so at 7 wide bit 0 is never shown. Row 0 of glyph
                // 65 is 101, binary 01100101: its first pixel is 0 and takes the background, 100.
                want = (rowBits(c, r) >> (7 - col)) & 1 ? 200 : 100;
            }
            ASSERT_EQ(at(x, y), want) << "at (" << x << ", " << y << ")";
        }
}

TEST_F(WholeKit, ABlockAndItsSpriteGoPixelByPixel) {
    // A 9 x 5 figure of distinct colours, with colour 245 in a few places.
    const auto colour = [](int x, int y) { return (x * 3 + y * 7) % 11 == 0 ? 245 : 1 + x + 9 * y; };
    // The plain colours run from 1 to 45 and never meet 245, which appears only where 3x + 7y
    // divides by 11, as at (0, 0) and (5, 1).
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) g.drawPoint(1, int16_t(colour(x, y)), int16_t(100 + x), int16_t(50 + y));
    std::array<int16_t, 76> block{};
    g.getBlock(108, 54, 100, 50, block);  // corners in either order
    // The two leading words hold the width and the height less one: 9 by 5 is stored as 8 and 4.
    EXPECT_EQ(block[0], 8);
    EXPECT_EQ(block[1], 4);
    // The pixels follow those two words as bytes, row after row without padding, so byte 10 is the
    // pixel at (1, 1).
    const auto* bytes = reinterpret_cast<const uint8_t*>(block.data() + 2);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(bytes[i], colour(i % 9, i / 9)) << "pixel " << i;
    // 99 is not a colour of the figure, so a transparent pixel, which must leave 99 showing,
    // cannot be mistaken for a painted one.
    g.fillBox(1, 99, 300, 200, 320, 210);
    g.putSprite(1, 245, 301, 201, block);
    for (int y = 199; y <= 211; ++y)
        for (int x = 299; x <= 321; ++x) {
            // The expected picture is built in layers: black, then the box, then the figure where
            // it is not 245. The scan goes one pixel beyond the box, so stray writes around it are
            // seen too.
            int want = x >= 300 && x <= 320 && y >= 200 && y <= 210 ? 99 : 0;
            const int bx = x - 301, by = y - 201;
            if (bx >= 0 && bx < 9 && by >= 0 && by < 5 && colour(bx, by) != 245) want = colour(bx, by);
            ASSERT_EQ(at(x, y), want) << "at (" << x << ", " << y << ")";
        }
}

TEST_F(WholeKit, EveryShiftOfARotationShowsTheModelsEntries) {
    const auto p = distinctPalette();
    for (int first : {0, 54, 200}) {
        const int last = first + 21, n = 22;
        // A band of 22 colours turns for shifts 1 to 11. The loop also tries -1, 0 and 12, which
        // must leave the palette as it was.
        for (int shift = -1; shift <= n / 2 + 1; ++shift) {
            // The whole of p is written first, so a refused shift has a known palette to leave
            // alone, and so have the colours outside the band.
            g.writePalette(p, 0, 255);
            g.rotatePalette(p, int16_t(first), int16_t(last), int16_t(shift));
            const bool rotates = shift >= 1 && shift <= n / 2;
            for (int colour = 0; colour < 256; ++colour) {
                int shows = colour;  // the entry of p that this colour shows
                // Colours move up by shift and wrap at the band's end. In the band from 54 with
                // shift 3, colour 57 shows entry 54, and colour 54 shows 54 + (0 - 3 + 22) % 22 =
                // 73. Adding n keeps the dividend from going negative, where % would give a
                // negative result.
                if (rotates && colour >= first && colour <= last)
                    shows = first + ((colour - first) - shift + n) % n;
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(g.frame().palette[size_t(colour * 3 + c)], p[size_t(shows * 3 + c)])
                        << "band " << first << ", shift " << shift << ", colour " << colour;
            }
        }
    }
}

TEST_F(WholeKit, AFadeTruncatesAndWritesOnlyItsColours) {
    // Component, level, the faded component, worked out by hand.
    struct Case {
        int component, level, faded;
    };
    // Each result equals component * (256 - level) / 256 with the fraction dropped: 63 at level 1
    // is 62.75 and gives 62, 33 at 128 is 16.5 and gives 16. Level 0 changes nothing, while 255
    // already takes 63 down to 0.
    const Case cases[] = {
        {63, 0, 63}, {63, 1, 62},  {63, 50, 50}, {63, 128, 31}, {32, 128, 16}, {33, 128, 16},
        {1, 1, 0},   {63, 255, 0}, {63, 256, 0}, {40, 64, 30},  {41, 64, 30},  {63, 192, 15},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 768> p;
        // The buffer holds the component in all 256 entries, so a fade that strayed outside
        // colours 10 to 20 would replace default entries there.
        p.fill(uint8_t(c.component));
        // The default palette has to be back before each case, since the colours outside 10 to 20
        // are compared with its table.
        g.setGraphicsMode();
        g.fadePalette(p, 10, 20, int16_t(c.level));
        for (int colour = 0; colour < 256; ++colour)
            for (int k = 0; k < 3; ++k) {
                const size_t i = size_t(colour * 3 + k);
                ASSERT_EQ(g.frame().palette[i],
                          colour >= 10 && colour <= 20 ? c.faded : DefaultPaletteTable[i])
                    << c.component << " at level " << c.level << ", colour " << colour;
            }
    }
}

}  // namespace
