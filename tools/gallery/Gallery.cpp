// Writes one PNG per picture of the game, as a player sees it.
//
//   space4-gallery OUTDIR [--data DIR]
//
// Full-screen pictures are written as they are. Each picture of the view window is shown inside
// the ship's view: the panel "instr.pcx" on the whole screen, the picture at (160, 20), the
// whole screen in the picture's palette (scaled to display units as the game does), with
// status bars, labels, read-out and a message line drawn roughly as the game draws them.
// Two extra shots show the title with its burst and texts and the map with its read-out, and
// one sheet shows every glyph of the font.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/Png.h"
#include "platform/kits/Pcx.h"
#include "space4/CreditLine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 480;

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data folder's file of that name, whatever the case of its letters.
std::optional<fs::path> findFile(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string a = entry.path().filename().string(), b = name;
        std::transform(a.begin(), a.end(), a.begin(), ::tolower);
        std::transform(b.begin(), b.end(), b.begin(), ::tolower);
        if (a == b) return entry.path();
    }
    return std::nullopt;
}

struct Screen {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 0);
    std::array<uint8_t, 768> palette{};  // display units

    void point(int x, int y, int colour) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            pixels[y * kWidth + x] = static_cast<uint8_t>(colour);
    }
    void fill(int x1, int y1, int x2, int y2, int colour) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) point(x, y, colour);
    }
    void outline(int x1, int y1, int x2, int y2, int colour) {
        fill(x1, y1, x2, y1, colour);
        fill(x1, y2, x2, y2, colour);
        fill(x1, y1, x1, y2, colour);
        fill(x2, y1, x2, y2, colour);
    }
    void line(int x1, int y1, int x2, int y2, int colour) {
        const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        for (int i = 0; i <= n; ++i)
            point(x1 + (n ? (x2 - x1) * i / n : 0), y1 + (n ? (y2 - y1) * i / n : 0), colour);
    }
    void put(const platform::pcx::Image& image, int left, int top) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) point(left + x, top + y, image.pixels[y * image.width + x]);
    }
    // The game writes a picture's palette to the display, divided by 4 when it holds any
    // component above 63.
    void usePalette(const std::array<uint8_t, 768>& stored) {
        const bool scale = std::any_of(stored.begin(), stored.end(), [](uint8_t c) { return c > 63; });
        for (int i = 0; i < 768; ++i) palette[i] = scale ? stored[i] / 4 : stored[i];
    }
};

struct Font {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    bool valid() const { return bytes.size() == 4098 && width > 0 && height > 0; }
};

// Glyph cells are painted whole: the ink in the text colour, the rest in the background.
void drawText(Screen& screen, const Font& font, int x, int y, int fg, int bg, const std::string& text) {
    if (!font.valid()) return;
    for (unsigned char c : text) {
        for (int row = 0; row < font.height; ++row) {
            const uint8_t bits = font.bytes[2 + 16 * c + row];
            for (int col = 0; col < font.width; ++col)
                screen.point(x + col, y + row, (bits & (0x80 >> col)) ? fg : bg);
        }
        x += font.width;
    }
}

void drawStatusPanel(Screen& screen, const Font& font, int textColour, const std::string& message) {
    // Bars at sample values: shields 150, fuel 800, energy 100, damage 30, food 640, speed 10.
    struct Bar {
        int x, y, length, colour;
    };
    const Bar bars[] = {{22, 102, 75, 252},  {22, 162, 80, 244},  {22, 222, 100, 243},
                        {512, 102, 30, 249}, {512, 162, 64, 242}, {512, 222, 10, 252}};
    for (const Bar& b : bars) {
        screen.fill(b.x, b.y, b.x + b.length, b.y + 20, b.colour);
        screen.fill(b.x + b.length + 1, b.y, b.x + 100, b.y + 20, 240);
    }
    const char* left[] = {"SHIELDS", "FUEL", "ENERGY"};
    const char* right[] = {"DAMAGE", "FOOD", "SPEED"};
    for (int i = 0; i < 3; ++i) {
        drawText(screen, font, 22, 85 + 60 * i, 246, 240, left[i]);
        drawText(screen, font, 512, 85 + 60 * i, 246, 240, right[i]);
    }
    drawText(screen, font, 256, 460, 246, 240, "X: 723 Y: 641");
    drawText(screen, font, 25, 355, textColour, 240, message);
}

struct ViewShot {
    const char* file;
    int textColour;
    const char* message;
};

const ViewShot kViewShotTable[] = {
    {"space.pcx", 252, "PRESS SPACEBAR FOR NAVIGATION SCREEN. "},
    {"ship1.pcx", 252, "WE HAVE ENCOUNTERED A TURICLIAN SHIP."},
    {"ship2.pcx", 252, "WE HAVE ENCOUNTERED A ZORBAIN SHIP."},
    {"ship3.pcx", 252, "WE HAVE ENCOUNTERED A Q'WERM SHIP."},
    {"ship4.pcx", 252, "WE HAVE ENCOUNTERED A XILM HAGA SHIP."},
    {"ship5.pcx", 252, "WE HAVE ENCOUNTERED A ZOPLA UY HIA SHIP."},
    {"ship6.pcx", 252, "WE HAVE ENCOUNTERED A MIMMIMIAM SHIP."},
    {"ship7.pcx", 252, "WE HAVE ENCOUNTERED A KZAYALIAN SHIP."},
    {"exp.pcx", 252, ""},
    {"exp2.pcx", 252, "SIR! THE SHIP HAS BEEN DESTROYED! WE HAVE WON!"},
    {"base.pcx", 252, "PRESS SPACEBAR FOR NAVIGATION SCREEN. "},
    {"PLANET1.PCX", 250, "YOU HAVE FOUND A PLANET."},
    {"PLANET2.PCX", 250, "YOU HAVE FOUND A PLANET."},
    {"ANCIENT.PCX", 250, "YOU HAVE FOUND THE DERELICT DURALG SHIP. IT GLIDES"},
};

std::optional<platform::pcx::Image> load(const fs::path& data, const std::string& name) {
    const auto path = findFile(data, name);
    if (!path) {
        std::cerr << name << ": not found in " << data.string() << '\n';
        return std::nullopt;
    }
    std::string why;
    auto image = platform::pcx::decode(readFile(*path), &why);
    if (!image) std::cerr << path->string() << ": " << why << '\n';
    return image;
}

bool save(const Screen& screen, const fs::path& path) {
    std::string error;
    if (!platform::writePng(path.string(), screen.pixels.data(), kWidth, kHeight, screen.palette.data(),
                            &error)) {
        std::cerr << error << '\n';
        return false;
    }
    return true;
}

bool writeFullScreen(const fs::path& data, const fs::path& out, const std::string& name,
                     Screen* keep = nullptr) {
    const auto image = load(data, name);
    if (!image) return false;
    Screen screen;
    screen.usePalette(image->palette);
    screen.put(*image, 0, 0);
    if (keep) *keep = screen;
    return save(screen, out / (fs::path(name).stem().string() + ".png"));
}

// The title as the introduction shows it: the burst of lines from (320, 340), the title line,
// the credit line and the instructions box.
bool writeTitleShot(Screen screen, const Font& font, const fs::path& out) {
    uint32_t seed = 7;
    auto uniform = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < 200; ++i) {
        const int a = uniform(640), b = uniform(300), c = uniform(8);
        screen.line(320, 340, a, b + 200, 128 + c);
    }
    drawText(screen, font, 208, 140, 9, 0, "PART I: MORVANTH");
    drawText(screen, font, 143, 175, 9, 0, space4::kCreditLine);
    if (!save(screen, out / "title-burst.png")) return false;
    screen.fill(100, 290, 565, 430, 0);
    screen.outline(100, 290, 565, 430, 1);
    const char* lines[] = {"                   INSTRUCTIONS                        ",
                           "      USE THE CURSOR KEYS TO NAVIGATE YOUR SHIP         ",
                           "        PRESS THE ESCAPE KEY TO EXIT THE GAME           ",
                           "USE THE SPACE BAR TO TOGGLE BETWEEN NAVIGATION SCREENS  ",
                           "  PRESS 1 TO SAVE THE GAME, PRESS 2 TO LOAD THE GAME.",
                           "           PRESS 3 TO TOGGLE SOUND ON/OFF."};
    for (int i = 0; i < 6; ++i) drawText(screen, font, 115, 300 + 20 * i, 3, 0, lines[i]);
    return save(screen, out / "title-instructions.png");
}

// The map with the ship marker and the read-out as the navigation screen draws them.
bool writeMapShot(Screen screen, const Font& font, const fs::path& out) {
    screen.fill(300, 200, 303, 200, 246);
    screen.fill(120, 300, 123, 300, 245);
    drawText(screen, font, 256, 460, 240, 254, "X:800 Y: 700 ");
    return save(screen, out / "galaxy-map.png");
}

// Every glyph of the font at the game's size, in the message colours on the panel, with the
// pairs a reader could mix up side by side.
bool writeFontSheet(const fs::path& data, const Font& font, const fs::path& out) {
    const auto panel = load(data, "instr.pcx");
    if (!panel || !font.valid()) return false;
    Screen screen;
    screen.usePalette(panel->palette);
    screen.fill(0, 0, kWidth - 1, kHeight - 1, 240);
    int y = 10;
    for (int first = 32; first < 127; first += 32, y += 2 * font.height) {
        std::string row;
        for (int c = first; c < std::min(first + 32, 127); ++c) row += static_cast<char>(c), row += ' ';
        drawText(screen, font, 10, y, 252, 240, row);
    }
    const char* samples[] = {"U V  O 0 D Q  I 1 L  5 S  8 B  2 Z  6 G  A H  M N W",
                             "EVER EUER  0800 OBOD  1110 ILLI  5255 SZSS  VUVU",
                             "SHIELDS FUEL ENERGY DAMAGE FOOD SPEED  X: 723 Y: 641"};
    for (const char* sample : samples) {
        drawText(screen, font, 10, y, 246, 240, sample);
        y += 2 * font.height;
    }
    return save(screen, out / "font.png");
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out, data = fs::current_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc) data = argv[++i];
        else if (out.empty() && arg.rfind("--", 0) != 0) out = arg;
        else {
            std::cerr << "usage: space4-gallery OUTDIR [--data DIR]\n";
            return 2;
        }
    }
    if (out.empty()) {
        std::cerr << "usage: space4-gallery OUTDIR [--data DIR]\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directories(out, ec);

    Font font;
    if (const auto path = findFile(data, "space.fnt")) {
        font.bytes = readFile(*path);
        if (font.bytes.size() == 4098) font.width = font.bytes[0], font.height = font.bytes[1];
    }
    if (!font.valid()) std::cerr << "space.fnt missing or damaged: texts are left out\n";

    bool ok = true;
    Screen title, galaxy;
    ok &= writeFullScreen(data, out, "galaxy.pcx", &galaxy);
    ok &= writeFullScreen(data, out, "title.pcx", &title);
    ok &= writeFullScreen(data, out, "instr.pcx");
    if (ok) ok &= writeTitleShot(title, font, out) && writeMapShot(galaxy, font, out);

    ok &= writeFontSheet(data, font, out);

    const auto panel = load(data, "instr.pcx");
    for (const ViewShot& shot : kViewShotTable) {
        const auto view = load(data, shot.file);
        if (!panel || !view) {
            ok = false;
            continue;
        }
        Screen screen;
        screen.put(*panel, 0, 0);
        screen.usePalette(view->palette);
        screen.put(*view, 160, 20);
        drawStatusPanel(screen, font, shot.textColour, shot.message);
        ok &= save(screen, out / (fs::path(shot.file).stem().string() + ".png"));
    }
    return ok ? 0 : 1;
}
