// Builds the game's bitmap font file from its readable glyph source.
//
//   space4-makefont GLYPHS OUT.fnt
//
// The font file is 4098 bytes: the glyph width and height, then 256 glyphs of 16 bytes, one
// byte per pixel row, top row first, the leftmost pixel in the most significant bit.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int kGlyphs = 256;
constexpr int kGlyphBytes = 16;

struct Font {
    int width = 0, height = 0;
    // Zero-filled, so characters the source leaves out, and rows below the cell's height, come out
    // blank.
    std::array<uint8_t, 2 + kGlyphs * kGlyphBytes> bytes{};
};

bool fail(const std::string& where, int line, const std::string& why) {
    std::cerr << where << ':' << line << ": " << why << '\n';
    return false;
}

// Between glyph blocks, '#' starts a comment; inside a block it is ink.
bool isBlankOrComment(const std::string& line) {
    const auto first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

bool readGlyphs(const std::string& path, Font& font) {
    std::ifstream in(path);
    if (!in) return fail(path, 0, "cannot open");
    std::string line;
    int number = 0;
    std::array<bool, kGlyphs> seen{};
    // Only the lines between glyphs go through here. Glyph rows are read with getline directly,
    // because a row such as "#...#" would be skipped as a comment.
    auto nextLine = [&]() -> bool {
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!isBlankOrComment(line)) return true;
        }
        return false;
    };
    while (nextLine()) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "cell") {
            // On the first such line a missing number leaves its field at 0, which the range check
            // rejects.
            words >> font.width >> font.height;
            if (font.width < 1 || font.width > 8 || font.height < 1 || font.height > kGlyphBytes)
                return fail(path, number, "the cell must be 1..8 wide and 1..16 high");
            continue;
        }
        if (keyword != "char") return fail(path, number, "expected \"cell\" or \"char\"");
        if (font.width == 0) return fail(path, number, "\"cell\" must come first");
        // A line with no number after "char" leaves -1 here, so it is refused below.
        int code = -1;
        words >> code;
        if (code < 0 || code >= kGlyphs) return fail(path, number, "character code out of range");
        if (seen[code]) return fail(path, number, "character given twice");
        seen[code] = true;
        for (int row = 0; row < font.height; ++row) {
            if (!std::getline(in, line)) return fail(path, number, "glyph cut short");
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (static_cast<int>(line.size()) != font.width ||
                line.find_first_not_of("#.") != std::string::npos)
                return fail(path, number, "a glyph row is the cell's width of '#' and '.'");
            uint8_t bits = 0;
            // The row "#...#" in a cell 5 wide gives 0x80 | 0x08 = 0x88; the unused low bits stay
            // 0.
            for (int x = 0; x < font.width; ++x)
                if (line[x] == '#') bits |= static_cast<uint8_t>(0x80 >> x);
            // Glyphs are 16 bytes apart whatever the cell's height, so row 3 of character 65 lands
            // at 2 + 1040 + 3 = 1045.
            font.bytes[2 + code * kGlyphBytes + row] = bits;
        }
    }
    if (font.width == 0) return fail(path, number, "no \"cell\" line");
    font.bytes[0] = static_cast<uint8_t>(font.width);
    font.bytes[1] = static_cast<uint8_t>(font.height);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: space4-makefont GLYPHS OUT.fnt\n";
        return 2;
    }
    Font font;
    // The source is parsed before the output is opened, so a mistake in it leaves an existing font
    // file untouched.
    if (!readGlyphs(argv[1], font)) return 1;
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.bytes.data()),
              static_cast<std::streamsize>(font.bytes.size()));
    // A failed open ends up here too, since write does nothing on a stream already in a failed
    // state.
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
