// The font: the 4,098 bytes the game reads from "space.fnt" (two bytes of cell size, then 16 rows
// a glyph), installed in the kit, then texts drawn with it anywhere, clipped to the screen.
//
// Input: the font, then what to draw (x, y, colours and the text). An input shorter than a font
// is installed as it is, as the kit takes any length, and draws every character once.
#include <algorithm>

#include "fuzz/targets/FuzzTargets.h"
#include "fuzz/targets/Support.h"
#include "platform/kits/Graphics.h"
#include "platform/machine/Machine.h"

namespace fuzzing {

void fuzzFont(Bytes bytes) {
    constexpr size_t kFontBytes = platform::Graphics::kFontBytes;
    struct Rig {
        platform::VirtualClock clock;
        platform::Machine machine{clock};
        QuietConsole console;
        platform::Trace trace;
        platform::DataDirectory data{std::filesystem::path()};
        platform::Graphics gfx{machine, console, trace, data};
    };
    static Rig rig;
    platform::Graphics& gfx = rig.gfx;
    gfx.setGraphicsMode();

    // Read as start-up reads it: at most a font's length of the file.
    static const std::filesystem::path folder = [] {
        auto p = scratchDir() / "font";
        std::filesystem::create_directories(p);
        return p;
    }();
    writeFile(folder / "space.fnt", bytes);
    std::vector<uint8_t> read;
    FUZZ_CHECK(platform::DataDirectory(folder).read("SPACE.FNT", read, nullptr, kFontBytes));
    const Bytes font = bytes.first(std::min(bytes.size(), kFontBytes));
    FUZZ_CHECK(std::equal(read.begin(), read.end(), font.begin(), font.end()));
    gfx.installFont(font);

    Bytes rest = bytes.subspan(font.size());
    if (rest.size() < 6) {
        std::string every(256, '\0');
        for (int c = 0; c < 256; ++c) every[size_t(c)] = char(c);
        gfx.drawText(1, 252, 240, every, 10, 460);
        gfx.drawText(1, 252, 240, every, -5, -5);
        return;
    }
    // Each text: x and y (16-bit, little-endian), foreground, background, length, characters.
    while (rest.size() >= 5) {
        const auto x = int16_t(rest[0] | rest[1] << 8), y = int16_t(rest[2] | rest[3] << 8);
        const int16_t fg = rest[4], bg = int16_t(rest.size() > 5 ? rest[5] : 0);
        const size_t length = rest.size() > 6 ? rest[6] : 0;
        rest = rest.subspan(std::min<size_t>(rest.size(), 7));
        const Bytes text = rest.first(std::min(length, rest.size()));
        rest = rest.subspan(text.size());
        gfx.drawText(1, fg, bg, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), x,
                     y);
    }
}

}  // namespace fuzzing
