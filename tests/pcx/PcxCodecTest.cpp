/*
 * Checks the PCX decoder, encoder and header reader against files built in memory. makeFile joins
 * a Header and run-length bytes into a whole file, and two tables feed such files to decode: one
 * gives the pixels expected, the other holds files that must be refused with a reason. The encoder
 * is tested by walking its output run by run and then decoding it back to the generated image. A
 * last test cuts and corrupts an encoded file and accepts either answer from decode, as long as
 * that answer is consistent.
 */
#include "platform/kits/Pcx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::pcx::Image;
using Bytes = std::vector<uint8_t>;

// The defaults are values the decoder accepts, so a test sets just the size and the field it is
// about. The window limits are inclusive: xMin 10 and xMax 11 make two columns.
struct Header {
    uint8_t manufacturer = 0x0A, version = 5, encoding = 1, bitsPerPixel = 8, planes = 1;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int bytesPerLine = 0;
};

// Low byte first: 4097 (1001h) is stored as 01h 10h. There is no bounds check, so b must already
// reach past at + 1.
void putWord(Bytes& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// A file from a header, raw run-length data and (unless left out) a palette whose colour i is
// (i, 255 - i, i / 2).
Bytes makeFile(const Header& h, const Bytes& data, bool withPalette = true) {
    // 128 header bytes, the data, then 769 for the palette: one marker byte and 256 colours of
    // three bytes. The zero fill gives the header bytes that are not set below a fixed value.
    Bytes b(128 + data.size() + (withPalette ? 769 : 0), 0);
    b[0] = h.manufacturer;
    b[1] = h.version;
    b[2] = h.encoding;
    b[3] = h.bitsPerPixel;
    putWord(b, 4, h.xMin);
    putWord(b, 6, h.yMin);
    putWord(b, 8, h.xMax);
    putWord(b, 10, h.yMax);
    b[65] = h.planes;
    putWord(b, 66, h.bytesPerLine);
    std::copy(data.begin(), data.end(), b.begin() + 128);
    if (withPalette) {
        size_t at = 128 + data.size();
        b[at++] = 0x0C;
        for (int i = 0; i < 256; ++i) {
            b[at++] = static_cast<uint8_t>(i);
            b[at++] = static_cast<uint8_t>(255 - i);
            b[at++] = static_cast<uint8_t>(i / 2);
        }
    }
    return b;
}

// The limits are inclusive, so a width of 3 gives xMax 2. The line length is separate from the
// width so that a case can ask for padding, or for lines too short to hold the picture.
Header sized(int width, int height, int bytesPerLine) {
    Header h;
    h.xMax = width - 1;
    h.yMax = height - 1;
    h.bytesPerLine = bytesPerLine;
    return h;
}

// data is the picture as stored, runs and padding included; pixels is what must remain once both
// are gone.
struct GoodCase {
    const char* name;
    Header header;
    Bytes data;
    Bytes pixels;
};

class PcxDecodes : public testing::TestWithParam<GoodCase> {};

TEST_P(PcxDecodes, GivesThePixels) {
    const GoodCase& c = GetParam();
    std::string why;
    const auto image = platform::pcx::decode(makeFile(c.header, c.data), &why);
    // Ends the test on a refusal, because the checks below dereference image.
    ASSERT_TRUE(image) << why;
    EXPECT_EQ(image->width, c.header.xMax - c.header.xMin + 1);
    EXPECT_EQ(image->height, c.header.yMax - c.header.yMin + 1);
    EXPECT_EQ(image->pixels, c.pixels);
    // Spot check of the palette: the second component of colour 200 is 255 - 200 = 55, so an
    // offset wrong by one byte would show.
    EXPECT_EQ(image->palette[3 * 200 + 1], 55);
}

// In RunCrossesLineEnd, C5h 7 stands for five 7s. Four fill the first stored line, whose last byte
// is padding, and the fifth opens the second line before 9, 10 and the padding byte 11. That
// leaves 7 7 7 and 7 9 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcxDecodes,
    testing::Values(
        GoodCase{"PlainBytes", sized(2, 2, 2), {1, 2, 3, 4}, {1, 2, 3, 4}},
        // Odd width: each line carries one padding byte, which is dropped.
        GoodCase{"OddWidthPadding", sized(3, 2, 4), {1, 2, 3, 0x11, 4, 5, 6, 0x11}, {1, 2, 3, 4, 5, 6}},
        // A run of five crosses from the first line (and its padding) into the second.
        GoodCase{"RunCrossesLineEnd", sized(3, 2, 4), {0xC5, 7, 9, 10, 11}, {7, 7, 7, 7, 9, 10}},
        GoodCase{"RunCoversWholePicture", sized(4, 3, 4), {0xCC, 0x33}, Bytes(12, 0x33)},
        // Values from C0h up can only be written as runs, here of one.
        GoodCase{"HighValuesAsRunsOfOne", sized(2, 1, 2), {0xC1, 0xC0, 0xC1, 0xFF}, {0xC0, 0xFF}},
        GoodCase{"EmptyRunIgnored", sized(2, 1, 2), {0xC0, 0x55, 1, 2}, {1, 2}},
        // A run longer than what is left is cut at the end of the picture.
        GoodCase{"RunBeyondTheEndCut", sized(2, 1, 2), {0xFF, 8}, {8, 8}},
        // Wider lines than needed, and a window that does not start at 0.
        GoodCase{"WideLinesOffsetWindow",
                 Header{0x0A, 5, 1, 8, 1, 10, 20, 11, 20, 6},
                 {1, 2, 0, 0, 0, 0},
                 {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    Bytes file;
};

class PcxRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(PcxRefuses, WithAReason) {
    std::string why;
    EXPECT_FALSE(platform::pcx::decode(GetParam().file, &why));
    EXPECT_FALSE(why.empty());
}

// h is taken by value, so the change is made to a copy and the result differs from the header
// passed in by just what the lambda sets.
Header with(Header h, auto change) {
    change(h);
    return h;
}

// Exactly the data of a 2 by 2 picture with two bytes per line, so in the cases that alter one
// header field the data itself gives no cause for refusal.
const Bytes kFourPixels = {1, 2, 3, 4};

// DataTruncated has three of its four bytes, and DataEndsInsideRun stops after a run count with no
// value. In both files the palette marker 0Ch comes next, and it must not be taken for picture
// data. EmptyWindow has xMin 5 beyond xMax 1, a width of -3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcxRefuses,
    testing::Values(
        BadCase{"Empty", {}}, BadCase{"HeaderOnly", Bytes(makeFile(sized(2, 2, 2), {}, false))},
        BadCase{"NotZsoft",
                makeFile(with(sized(2, 2, 2), [](Header& h) { h.manufacturer = 0x0B; }), kFourPixels)},
        BadCase{"Version3", makeFile(with(sized(2, 2, 2), [](Header& h) { h.version = 3; }), kFourPixels)},
        BadCase{"Uncompressed",
                makeFile(with(sized(2, 2, 2), [](Header& h) { h.encoding = 0; }), kFourPixels)},
        BadCase{"FourBits",
                makeFile(with(sized(2, 2, 2), [](Header& h) { h.bitsPerPixel = 4; }), kFourPixels)},
        BadCase{"ThreePlanes", makeFile(with(sized(2, 2, 2), [](Header& h) { h.planes = 3; }), kFourPixels)},
        BadCase{"EmptyWindow", makeFile(with(sized(2, 2, 2), [](Header& h) { h.xMin = 5; }), kFourPixels)},
        BadCase{"TooWide", makeFile(sized(4097, 1, 4098), {0xFF, 0})},
        BadCase{"TooTall", makeFile(sized(1, 4097, 2), {0xFF, 0})},
        BadCase{"LinesShorterThanWidth", makeFile(sized(4, 1, 2), kFourPixels)},
        BadCase{"NoPalette", makeFile(sized(2, 2, 2), kFourPixels, false)},
        BadCase{"DataTruncated", makeFile(sized(2, 2, 2), {1, 2, 3})},
        BadCase{"DataEndsInsideRun", makeFile(sized(2, 2, 2), {1, 2, 3, 0xC1})}),
    [](const auto& info) { return std::string(info.param.name); });

// Pixels that mix long runs (beyond 63), lone high values and noise.
Image testImage(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    uint32_t seed = 12345u + static_cast<uint32_t>(width);
    for (int i = 0; i < width * height; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Bands of 97 pixels in turn: C7h, noise, 5, and a mix of C0h and C1h. A count has six
        // bits, so 97 equal pixels within one line need at least two runs, such as 63 and 34.
        const int band = (i / 97) % 4;
        image.pixels.push_back(band == 0   ? 0xC7
                               : band == 1 ? static_cast<uint8_t>(seed >> 24)
                               : band == 2 ? 5
                                           : static_cast<uint8_t>(0xC0 | ((seed >> 28) & 1)));
    }
    for (int i = 0; i < 768; ++i) image.palette[i] = static_cast<uint8_t>(i * 7);
    return image;
}

// Walks the encoded runs and checks that none crosses the end of a line.
void expectRunsStayInLines(const Bytes& file, int bytesPerLine, int height) {
    size_t in = 128, produced = 0;
    const size_t total = static_cast<size_t>(bytesPerLine) * height;
    while (produced < total) {
        ASSERT_LT(in, file.size());
        size_t count = 1;
        // With both top bits set the byte is a count in its low six bits and the value follows;
        // otherwise it is a single pixel value.
        if ((file[in] & 0xC0) == 0xC0) count = file[in++] & 0x3F;
        ++in;
        ASSERT_GE(count, 1u);
        // The next multiple of the line length: with 4 bytes per line and 5 produced, the run may
        // go up to 8.
        const size_t lineEnd = (produced / bytesPerLine + 1) * bytesPerLine;
        ASSERT_LE(produced + count, lineEnd) << "run crosses the line end at byte " << produced;
        produced += count;
    }
    EXPECT_EQ(file[in], 0x0C) << "palette must follow the picture data";
    EXPECT_EQ(file.size(), in + 769);
}

class PcxRoundTrip : public testing::TestWithParam<int> {};

TEST_P(PcxRoundTrip, EncodesLineByLineAndDecodesBack) {
    const int width = GetParam(), height = 5;
    const Image image = testImage(width, height);
    const Bytes file = platform::pcx::encode(image);
    ASSERT_GT(file.size(), 128u);
    // Read from the file itself, low byte first. Lines are rounded up to an even length, so width
    // 63 is stored in 64 bytes.
    const int bytesPerLine = file[66] | (file[67] << 8);
    EXPECT_EQ(bytesPerLine, (width + 1) / 2 * 2);
    expectRunsStayInLines(file, bytesPerLine, height);

    std::string why;
    const auto back = platform::pcx::decode(file, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->width, width);
    EXPECT_EQ(back->height, height);
    EXPECT_EQ(back->pixels, image.pixels);
    EXPECT_EQ(back->palette, image.palette);

    const auto header = platform::pcx::info(file, &why);
    ASSERT_TRUE(header) << why;
    EXPECT_EQ(header->width, width);
    EXPECT_EQ(header->colours, 256);
    EXPECT_EQ(header->palette, image.palette);
}

// Odd widths need a padding byte, and 63, 64, 65 and 127 lie around one and two full runs of 63.
INSTANTIATE_TEST_SUITE_P(Widths, PcxRoundTrip, testing::Values(1, 2, 3, 63, 64, 65, 127, 352, 640));

// A 3 by 2 image needs six pixels and gets five; the refusal shows as an empty file.
TEST(PcxEncode, RefusesAnImageWithoutPixels) {
    Image image;
    image.width = 3;
    image.height = 2;
    image.pixels.resize(5);
    EXPECT_TRUE(platform::pcx::encode(image).empty());
}

// Every cut and many corruptions of a real file: the decoder must answer without reading
// outside the bytes (the sanitizer build checks the reads) and give a reason whenever it refuses.
TEST(PcxDecode, SurvivesTruncationAndCorruption) {
    const Bytes good = platform::pcx::encode(testImage(37, 9));
    std::string why;
    for (size_t length = 0; length < good.size(); ++length) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        why.clear();
        if (!platform::pcx::decode(cut, &why)) {
            EXPECT_FALSE(why.empty()) << length;
        }
    }
    uint32_t seed = 99;
    for (int trial = 0; trial < 3000; ++trial) {
        Bytes bad = good;
        for (int flips = 0; flips < 4; ++flips) {
            seed = seed * 1664525u + 1013904223u;
            // Odd trials hit only the first 130 bytes, the header and the start of the data, where
            // a changed byte affects the most; even trials hit the whole file. The fixed seed
            // makes a failure repeatable.
            const size_t at = (seed >> 8) % (trial % 2 ? 130 : bad.size());
            bad[at] = static_cast<uint8_t>(seed >> 24);
        }
        why.clear();
        const auto image = platform::pcx::decode(bad, &why);
        // Damage to a pixel or a colour can still leave a valid file, so success is allowed, but
        // the pixel count must then match the size reported.
        if (image) {
            EXPECT_EQ(image->pixels.size(), static_cast<size_t>(image->width) * image->height);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

}  // namespace
