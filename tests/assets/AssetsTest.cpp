// Checks the generated data files against what the game relies on: sizes, the palette entries
// that the panel and the view pictures share, the colours the game draws with, the font.
// The files come from the build's data folder (build the target space4_data first).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/Pcx.h"

namespace {

using platform::pcx::Image;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector and no
// failure here, so the callers check the size or the decoded result before they index into it.
std::vector<uint8_t> readData(const std::string& name) {
    std::ifstream in(std::string(SPACE4_DATA_DIR_FOR_TESTS) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reports a failed decode with EXPECT, because ASSERT can only be used in a function that returns
// void. The test goes on after the failure, so each caller must assert the optional before it
// dereferences it.
std::optional<Image> loadPicture(const std::string& name) {
    std::string why;
    auto image = platform::pcx::decode(readData(name), &why);
    EXPECT_TRUE(image) << name << ": " << why;
    return image;
}

// The palette as the game writes it to the display: divided by 4 when any component is
// above 63.
std::array<uint8_t, 768> displayPalette(const Image& image) {
    std::array<uint8_t, 768> out = image.palette;
    // One large component decides for the whole palette: with a 252 anywhere, 252 becomes 63 and a
    // 3 elsewhere becomes 0. A palette that stays within 63 passes unchanged. The scan ends before
    // the loop starts to alter the values it looks at.
    if (std::any_of(out.begin(), out.end(), [](uint8_t c) { return c > 63; }))
        for (uint8_t& c : out) c /= 4;
    return out;
}

// The components are int, not uint8_t, so that the subtractions in distance() can go below zero.
struct Rgb {
    int r, g, b;
    int brightest() const { return std::max(r, std::max(g, b)); }
    int dimmest() const { return std::min(r, std::min(g, b)); }
};

// Entries are stored as consecutive triples, so entry 240 is read from bytes 720 to 722. The index
// must be within 0..255.
Rgb colour(const std::array<uint8_t, 768>& palette, int index) {
    return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
}

// The sum of the three channel differences. On a display palette it runs from 0 for equal colours
// to 189 (3 * 63) between black and white, which is the scale for the limits of 60, 40 and 20
// below.
int distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Both ranges include their ends: 32 entries in 224..255 and 22 in 54..75. The panel may draw only
// with these and the view pictures only with the others, so a change here moves the border for
// both.
bool isShared(int index) { return (index >= 224 && index <= 255) || (index >= 54 && index <= 75); }

const char* const kViewPictureTable[] = {"space.pcx", "ship1.pcx",   "ship2.pcx",   "ship3.pcx",  "ship4.pcx",
                                         "ship5.pcx", "ship6.pcx",   "ship7.pcx",   "exp.pcx",    "exp2.pcx",
                                         "base.pcx",  "PLANET1.PCX", "PLANET2.PCX", "ANCIENT.PCX"};
const char* const kFullScreenTable[] = {"galaxy.pcx", "instr.pcx", "title.pcx"};

// Empty on purpose: it only gives the parameterised tests a suite name of their own.
class ViewPicture : public testing::TestWithParam<const char*> {};

TEST_P(ViewPicture, FillsTheWindowAndSharesThePanelColours) {
    const auto picture = loadPicture(GetParam());
    const auto panel = loadPicture("instr.pcx");
    ASSERT_TRUE(picture && panel);
    EXPECT_EQ(picture->width, 316);
    EXPECT_EQ(picture->height, 320);
    for (int i = 0; i < 256; ++i) {
        if (isShared(i)) {
            // The stored bytes are compared, before any division by 4. ASSERT stops at the first
            // differing entry, so one wrong palette does not produce hundreds of messages.
            ASSERT_EQ(picture->palette[3 * i], panel->palette[3 * i]) << "entry " << i;
            ASSERT_EQ(picture->palette[3 * i + 1], panel->palette[3 * i + 1]) << "entry " << i;
            ASSERT_EQ(picture->palette[3 * i + 2], panel->palette[3 * i + 2]) << "entry " << i;
        }
    }
    // The game writes the colours saved from space.pcx back over whichever picture is shown.
    const auto space = loadPicture("space.pcx");
    ASSERT_TRUE(space);
    // Stricter than the loop above: all 256 entries must match, not only the shared ones. When the
    // parameter is space.pcx itself, the comparison holds trivially.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(
            std::equal(&picture->palette[3 * i], &picture->palette[3 * i + 3], &space->palette[3 * i]))
            << "entry " << i << " differs from space.pcx's";
    // Finds the first pixel that uses a shared entry. The failure message prints that entry, and
    // tests for end() first because it must not dereference the iterator when nothing was found.
    const auto own =
        std::find_if(picture->pixels.begin(), picture->pixels.end(), [](uint8_t p) { return isShared(p); });
    EXPECT_EQ(own, picture->pixels.end())
        << "the picture draws with shared entry " << int(own != picture->pixels.end() ? *own : 0);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so the dot has to
// go: PLANET1.PCX is listed as PLANET1_PCX.
INSTANTIATE_TEST_SUITE_P(Files, ViewPicture, testing::ValuesIn(kViewPictureTable), [](const auto& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

// A second fixture, so that its test can be instantiated twice, for the view pictures and for the
// full-screen ones. The two instantiations need different prefixes to keep their test names apart.
class EveryPicture : public testing::TestWithParam<const char*> {};

// The game scales a palette only when some component is above 63; ours are all stored in
// 8-bit units, so every one must show it.
TEST_P(EveryPicture, StoresItsPaletteInEightBitUnits) {
    const auto picture = loadPicture(GetParam());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(
        std::any_of(picture->palette.begin(), picture->palette.end(), [](uint8_t c) { return c > 63; }));
    // Looks at the header of the raw file separately from the decoded picture, so the colour count
    // is checked as info() reports it.
    const auto header = platform::pcx::info(readData(GetParam()));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->colours, 256);
}

INSTANTIATE_TEST_SUITE_P(ViewFiles, EveryPicture, testing::ValuesIn(kViewPictureTable), [](const auto& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});
INSTANTIATE_TEST_SUITE_P(ScreenFiles, EveryPicture, testing::ValuesIn(kFullScreenTable),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Both corners belong to the area, which is why the sizes below are written with a -1.
struct Area {
    int x1, y1, x2, y2;
};

// Returns void so that ASSERT can be used. A wrong pixel ends only this call, and the calling test
// goes on to its next area. The corners are not checked against the image, so the caller must
// assert the picture's size first.
void expectAreaIs(const Image& image, Area a, int index, const char* what) {
    for (int y = a.y1; y <= a.y2; ++y)
        for (int x = a.x1; x <= a.x2; ++x)
            ASSERT_EQ(image.pixels[y * image.width + x], index) << what << " at (" << x << ", " << y << ")";
}

TEST(Panel, IsDrawnInThePanelColoursAndLeavesTheGamesPlacesPlain) {
    const auto panel = loadPicture("instr.pcx");
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->width, 640);
    ASSERT_EQ(panel->height, 480);
    // The counterpart of the view pictures' rule: every panel pixel is in a shared entry, and
    // those entries are equal in all the view palettes. Changing to another view picture's palette
    // therefore leaves the panel's colours as they are.
    for (uint8_t p : panel->pixels) ASSERT_TRUE(isShared(p)) << "pixel in entry " << int(p);
    expectAreaIs(*panel, {20, 350, 620, 455}, 240, "message area");
    expectAreaIs(*panel, {250, 458, 450, 475}, 240, "read-out");
    for (int row : {0, 1, 2}) {
        // The rows are 60 pixels apart: labels at y = 85, 145 and 205, bars at 102, 162 and 222.
        // The label areas are counted in 7 by 14 font cells, so seven characters on the left cover
        // x = 22..70 and six on the right 512..553. Each bar area is 102 by 21 pixels.
        const int labelY = 85 + 60 * row, barY = 102 + 60 * row;
        expectAreaIs(*panel, {22, labelY, 22 + 7 * 7 - 1, labelY + 13}, 240, "left label");
        expectAreaIs(*panel, {512, labelY, 512 + 6 * 7 - 1, labelY + 13}, 240, "right label");
        expectAreaIs(*panel, {22, barY, 123, barY + 20}, 240, "left bar");
        expectAreaIs(*panel, {512, barY, 613, barY + 20}, 240, "right bar");
    }
    int lights = 0;
    // The condition counts as 0 or 1, so this adds up the pixels whose entry is in 54..75.
    for (uint8_t p : panel->pixels) lights += p >= 54 && p <= 75;
    EXPECT_GT(lights, 200) << "the panel should carry lights in 54..75";
}

TEST(Panel, TextsAndBarsStandOutOnTheBackground) {
    const auto panel = loadPicture("instr.pcx");
    ASSERT_TRUE(panel);
    const auto palette = displayPalette(*panel);
    const Rgb background = colour(palette, 240);
    EXPECT_LE(background.brightest(), 20) << "the panel background is dark";
    for (int entry : {242, 243, 244, 246, 249, 250, 252})
        EXPECT_GE(distance(colour(palette, entry), background), 60) << "entry " << entry;
    // The condition a < b takes each pair once and leaves out an entry against itself, which would
    // have distance 0: 21 pairs from seven entries.
    for (int a : {242, 243, 244, 246, 249, 250, 252})
        for (int b : {242, 243, 244, 246, 249, 250, 252})
            if (a < b) {
                EXPECT_GE(distance(colour(palette, a), colour(palette, b)), 20) << a << " and " << b;
            }
}

TEST(Galaxy, MarksTheStarBasesInRedAndKeepsTheGamesColoursApart) {
    const auto map = loadPicture("galaxy.pcx");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->width, 640);
    ASSERT_EQ(map->height, 480);
    const auto palette = displayPalette(*map);
    // Pixel positions of the star bases on the 640 by 480 map.
    const struct {
        int x, y;
    } bases[] = {{221, 110}, {87, 55}, {332, 225}, {520, 307}, {610, 140}, {44, 140}};
    // Tests the centre and its four direct neighbours, so a base must be red over a small cross
    // and not just in one pixel.
    for (const auto& base : bases)
        for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            const Rgb c = colour(palette, map->pixels[(base.y + dy) * 640 + base.x + dx]);
            // Red must be strong and at least three times each other channel: (45, 15, 10) passes,
            // while (45, 16, 10) fails because 48 is above 45.
            EXPECT_TRUE(c.r >= 40 && c.r >= 3 * std::max(c.g, c.b))
                << "not red at (" << base.x + dx << ", " << base.y + dy << ")";
        }
    // The marker's colours are bright; the read-out is light text on a dark panel.
    for (int entry : {245, 246, 247}) EXPECT_GE(colour(palette, entry).brightest(), 55) << entry;
    EXPECT_GE(distance(colour(palette, 246), colour(palette, 247)), 40) << "the marker must visibly blink";
    // The map has its own meaning for entry 240: here every channel must be light, while in the
    // panel's palette the same entry is the dark background.
    EXPECT_GE(colour(palette, 240).dimmest(), 40);
    EXPECT_LE(colour(palette, 254).brightest(), 16);
    // The map itself never uses them, so the marker and the read-out always stand out.
    for (uint8_t p : map->pixels)
        ASSERT_TRUE(p != 240 && p != 245 && p != 246 && p != 247 && p != 254) << int(p);
}

TEST(Title, GivesTheIntroductionsColoursAndAPlainBandForItsTexts) {
    const auto title = loadPicture("title.pcx");
    ASSERT_TRUE(title);
    ASSERT_EQ(title->width, 640);
    ASSERT_EQ(title->height, 480);
    const auto palette = displayPalette(*title);
    EXPECT_EQ(colour(palette, 0).brightest(), 0);
    for (int entry : {1, 3, 9}) EXPECT_GE(colour(palette, entry).brightest(), 50) << entry;
    for (int entry = 128; entry <= 135; ++entry) EXPECT_GE(colour(palette, entry).brightest(), 55) << entry;
    // Each band is 15 rows of 421 pixels. The limit is on the average brightness, so a few
    // brighter pixels are tolerated. The division drops the fraction, but a result below 8 still
    // means a true average below 8.
    for (int top : {140, 175}) {
        long sum = 0, count = 0;
        for (int y = top; y < top + 15; ++y)
            for (int x = 140; x <= 560; ++x, ++count)
                sum += colour(palette, title->pixels[y * 640 + x]).brightest();
        EXPECT_LT(sum / count, 8) << "the band at y = " << top << " should stay dark";
    }
}

TEST(Font, HasTheGamesCellAndAGlyphForEveryPrintableCharacter) {
    const std::vector<uint8_t> font = readData("space.fnt");
    // 4098 is two bytes for width and height plus 256 glyphs of 16 bytes. The assertion comes
    // first because the reads below rely on that size.
    ASSERT_EQ(font.size(), 4098u);
    const int width = font[0], height = font[1];
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 14);
    // 81 characters from x = 10 must fit the 640-pixel screen.
    EXPECT_LE(10 + 81 * width, 640);
    for (int c = 0; c < 256; ++c) {
        // Glyphs follow the two size bytes in character order, one byte per row: 'A' (65) starts
        // at byte 1042.
        const uint8_t* glyph = &font[2 + 16 * c];
        bool ink = false;
        for (int row = 0; row < 16; ++row) {
            ink |= glyph[row] != 0;
            // The leftmost pixel is the highest bit. With a width of 7 the mask is 0x01, so the
            // lowest bit must be clear in all 16 rows; with a height of 14, rows 14 and 15 must be
            // empty as well.
            EXPECT_EQ(glyph[row] & (0xFF >> width), 0) << "ink beyond the cell in character " << c;
            if (row >= height) {
                EXPECT_EQ(glyph[row], 0) << "ink below the cell in character " << c;
            }
        }
        if (c > 32 && c < 127) {
            EXPECT_TRUE(ink) << "no glyph for '" << char(c) << "'";
        }
        if (c == 32) {
            EXPECT_FALSE(ink) << "the blank must be blank";
        }
    }
}

// Characters a reader could take for one another in a small bold font must differ in more than
// a corner: in several pixels, over several rows.
TEST(Font, TellsLookalikeCharactersApart) {
    const std::vector<uint8_t> font = readData("space.fnt");
    ASSERT_EQ(font.size(), 4098u);
    const int width = font[0], height = font[1];
    const char* const lookalikeTable[] = {"UV", "O0", "OD", "0D", "I1", "5S", "8B",
                                          "2Z", "6G", "AH", "MN", "B0", "S8"};
    for (const char* pair : lookalikeTable) {
        int pixels = 0, rows = 0;
        for (int row = 0; row < height; ++row) {
            const uint8_t a = font[2 + 16 * uint8_t(pair[0]) + row],
                          b = font[2 + 16 * uint8_t(pair[1]) + row];
            // For a width of 7, 0xFF00 >> 7 is 0x1FE, which keeps the seven cell columns in bits
            // 7..1. The extra bit 8 does no harm, as two bytes never differ there.
            const int differ = std::popcount(static_cast<unsigned>((a ^ b) & (0xFF00 >> width)));
            pixels += differ;
            rows += differ > 0;
        }
        // Both limits are needed: six differing pixels in only two rows would still fail.
        EXPECT_GE(pixels, 6) << pair;
        EXPECT_GE(rows, 3) << pair;
    }
}

// Every capital and digit is told apart from every other at a glance, by at least eight
// pixels, and drawn with an even stroke: no part of it, along any row, a single pixel wide.
TEST(Font, EveryCapitalAndDigitDiffersFromEveryOtherInEightPixels) {
    const std::vector<uint8_t> font = readData("space.fnt");
    ASSERT_EQ(font.size(), 4098u);
    const int height = font[1];
    std::string glyphs;
    for (char c = 'A'; c <= 'Z'; ++c) glyphs += c;
    for (char c = '0'; c <= '9'; ++c) glyphs += c;
    // Gives the row as unsigned, the kind of type std::popcount requires.
    auto row = [&](char c, int r) { return unsigned(font[2 + 16 * uint8_t(c) + r]); };
    for (char a : glyphs) {
        for (int r = 0; r < height; ++r) {
            // A lone pixel is a set bit with both neighbours clear.
            const unsigned bits = row(a, r), lone = bits & ~(bits << 1) & ~(bits >> 1);
            EXPECT_EQ(lone, 0u) << "'" << a << "' is one pixel thin in row " << r;
        }
        for (char b : glyphs) {
            // Compares each pair once, with the smaller character first; that makes 630 pairs from
            // the 36 glyphs.
            if (b <= a) continue;
            int pixels = 0;
            for (int r = 0; r < height; ++r) pixels += std::popcount(row(a, r) ^ row(b, r));
            EXPECT_GE(pixels, 8) << a << b;
        }
    }
}

TEST(Icon, IsA64By64Png) {
    const std::vector<uint8_t> png = readData("icons/space4.png");
    // The first 24 bytes hold the 8-byte signature, the length and type of the header chunk, and
    // then the width and height, so every read below stays inside the vector.
    ASSERT_GE(png.size(), 24u);
    EXPECT_TRUE(std::equal(png.begin(), png.begin() + 8,
                           std::begin({uint8_t{0x89}, uint8_t{'P'}, uint8_t{'N'}, uint8_t{'G'}, uint8_t{'\r'},
                                       uint8_t{'\n'}, uint8_t{0x1A}, uint8_t{'\n'}})));
    // PNG stores its numbers with the highest byte first; the width is at byte 16 and the height
    // at byte 20.
    auto word = [&](int at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    EXPECT_EQ(word(16), 64);
    EXPECT_EQ(word(20), 64);
}

}  // namespace
