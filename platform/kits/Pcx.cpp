#include "platform/kits/Pcx.h"

#include <algorithm>
#include <cstddef>

namespace platform::pcx {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 768;
constexpr size_t kPaletteTail = 1 + kPaletteSize;  // the 0Ch marker and the colours
constexpr uint8_t kManufacturer = 0x0A;            // ZSoft
constexpr uint8_t kVersion = 5;                    // 3.0 and later, with a 256-colour palette
constexpr uint8_t kEncodingRle = 1;
constexpr uint8_t kPaletteMarker = 0x0C;
constexpr uint8_t kRunFlag = 0xC0;  // the two top bits mark a run count
constexpr int kLongestRun = 0x3F;

uint16_t word(std::span<const uint8_t> file, size_t at) {
    return static_cast<uint16_t>(file[at] | (file[at + 1] << 8));
}

void putWord(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

bool refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

// What the header says, once it has been found to describe a picture this codec reads.
struct Layout {
    int width = 0, height = 0;
    int bytesPerLine = 0;
};

bool readLayout(std::span<const uint8_t> file, Layout& layout, std::string* why) {
    if (file.size() < kHeaderSize) return refuse(why, "shorter than a PCX header");
    if (file[0] != kManufacturer) return refuse(why, "not a PCX file");
    if (file[1] != kVersion) return refuse(why, "PCX version other than 5");
    if (file[2] != kEncodingRle) return refuse(why, "PCX encoding other than run-length");
    if (file[3] != 8) return refuse(why, "not 8 bits per pixel");
    if (file[65] != 1) return refuse(why, "more than one colour plane");
    const int xMin = word(file, 4), yMin = word(file, 6);
    const int xMax = word(file, 8), yMax = word(file, 10);
    if (xMax < xMin || yMax < yMin) return refuse(why, "picture window is empty");
    layout.width = xMax - xMin + 1;
    layout.height = yMax - yMin + 1;
    if (layout.width > kMaxDimension || layout.height > kMaxDimension)
        return refuse(why, "picture larger than the codec accepts");
    layout.bytesPerLine = word(file, 66);
    if (layout.bytesPerLine < layout.width) return refuse(why, "bytes per line less than the width");
    return true;
}

bool readPalette(std::span<const uint8_t> file, std::array<uint8_t, 768>& palette, std::string* why) {
    if (file.size() < kHeaderSize + kPaletteTail) return refuse(why, "no 256-colour palette");
    const size_t marker = file.size() - kPaletteTail;
    if (file[marker] != kPaletteMarker) return refuse(why, "no 256-colour palette");
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(marker + 1), kPaletteSize, palette.begin());
    return true;
}

// Run-length data of one whole picture. The lines are one stream: a run that crosses the end
// of a line goes on at the start of the next, as the format's own readers have always taken it.
// Bytes beyond the width (the padding to an even line length) are dropped.
bool decodePixels(std::span<const uint8_t> data, const Layout& layout, std::vector<uint8_t>& pixels,
                  std::string* why) {
    pixels.assign(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height), 0);
    const size_t lineBytes = static_cast<size_t>(layout.bytesPerLine);
    const size_t total = lineBytes * static_cast<size_t>(layout.height);
    size_t produced = 0;
    size_t in = 0;
    while (produced < total) {
        if (in >= data.size()) return refuse(why, "picture data ends early");
        uint8_t value = data[in++];
        size_t count = 1;
        if ((value & kRunFlag) == kRunFlag) {
            count = value & kLongestRun;
            if (in >= data.size()) return refuse(why, "picture data ends inside a run");
            value = data[in++];
        }
        count = std::min(count, total - produced);
        for (; count > 0; --count, ++produced) {
            const size_t row = produced / lineBytes;
            const size_t column = produced % lineBytes;
            if (column < static_cast<size_t>(layout.width))
                pixels[row * static_cast<size_t>(layout.width) + column] = value;
        }
    }
    return true;
}

// One line as runs; a lone byte that looks like a run count must itself be written as a run.
void encodeLine(std::span<const uint8_t> line, std::vector<uint8_t>& out) {
    size_t at = 0;
    while (at < line.size()) {
        const uint8_t value = line[at];
        size_t run = 1;
        while (at + run < line.size() && line[at + run] == value && run < kLongestRun) ++run;
        if (run > 1 || (value & kRunFlag) == kRunFlag) out.push_back(static_cast<uint8_t>(kRunFlag | run));
        out.push_back(value);
        at += run;
    }
}

}  // namespace

std::optional<Info> info(std::span<const uint8_t> file, std::string* why) {
    Layout layout;
    Info result;
    if (!readLayout(file, layout, why) || !readPalette(file, result.palette, why)) return std::nullopt;
    result.width = layout.width;
    result.height = layout.height;
    result.bitsPerPixel = file[3];
    result.colours = 1 << result.bitsPerPixel;
    return result;
}

std::optional<Image> decode(std::span<const uint8_t> file, std::string* why) {
    Layout layout;
    Image image;
    if (!readLayout(file, layout, why) || !readPalette(file, image.palette, why)) return std::nullopt;
    const auto data = file.subspan(kHeaderSize, file.size() - kHeaderSize - kPaletteTail);
    if (!decodePixels(data, layout, image.pixels, why)) return std::nullopt;
    image.width = layout.width;
    image.height = layout.height;
    return image;
}

std::vector<uint8_t> encode(const Image& image) {
    if (image.width < 1 || image.height < 1 || image.width > kMaxDimension || image.height > kMaxDimension ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return {};
    // Lines are padded to an even number of bytes, as the format asks.
    const int bytesPerLine = (image.width + 1) & ~1;

    std::vector<uint8_t> out(kHeaderSize, 0);
    out[0] = kManufacturer;
    out[1] = kVersion;
    out[2] = kEncodingRle;
    out[3] = 8;
    putWord(out, 8, image.width - 1);
    putWord(out, 10, image.height - 1);
    putWord(out, 12, 72);  // dots per inch, for programs that print
    putWord(out, 14, 72);
    std::copy_n(image.palette.begin(), 48, out.begin() + 16);  // the old 16-colour palette
    out[65] = 1;
    putWord(out, 66, bytesPerLine);
    putWord(out, 68, 1);  // colour, not grey scale
    putWord(out, 70, image.width);
    putWord(out, 72, image.height);

    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine), 0);
    for (int y = 0; y < image.height; ++y) {
        const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        std::copy_n(row, image.width, line.begin());
        encodeLine(line, out);
    }
    out.push_back(kPaletteMarker);
    out.insert(out.end(), image.palette.begin(), image.palette.end());
    return out;
}

}  // namespace platform::pcx
