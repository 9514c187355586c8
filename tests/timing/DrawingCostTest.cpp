// What each drawing operation costs in machine time: only pixels that land on the screen, at
// the row rate for runs and the lone-pixel rate for the rest; a mode of 0 draws and costs nothing.
#include <gtest/gtest.h>

#include <functional>

#include "platform/kits/DrawingCost.h"
#include "platform/kits/Graphics.h"

namespace timing_tests {
namespace {

using platform::Frame;
using platform::Graphics;
using platform::kLonePixelCost;
using platform::kRowPixelCost;
using platform::Nanos;

// Keeps only the machine time of each frame shown, which is what the retrace test compares; the
// keyboard and text hooks do nothing.
class CountingConsole final : public platform::Console {
public:
    void present(const Frame&, Nanos now) override { presents.push_back(now); }
    void pollKeyboard(platform::KeyBuffer&, const Frame&, Nanos) override {}
    void textOut(std::string_view) override {}
    std::vector<Nanos> presents;
};

// The order of the members matters: they are built from the top down, and the machine and the
// graphics kit take references to those above them.
struct Kit {
    platform::VirtualClock clock;
    platform::Machine machine{clock};
    CountingConsole console;
    platform::Trace trace;
    platform::DataDirectory data{"/nonexistent"};
    Graphics g{machine, console, trace, data};
    Kit() {
        g.setGraphicsMode();
        std::vector<uint8_t> font(Graphics::kFontBytes, 0);
        // Cells 8 wide and 16 high, with every glyph blank. The text cases still expect each
        // cell's pixels on the screen to be charged, so the cost does not depend on the letters'
        // shapes.
        font[0] = 8, font[1] = 16;
        g.installFont(font);
    }
    // Measured on the machine's own clock, so the result is exact and the setup in the constructor
    // is not part of it.
    Nanos cost(const std::function<void(Graphics&)>& draw) {
        const Nanos before = machine.now();
        draw(g);
        return machine.now() - before;
    }
};

TEST(DrawingCost, OnlyPixelsOnTheScreenAreCharged) {
    struct Case {
        const char* what;
        std::function<void(Graphics&)> draw;
        Nanos expected;
    };
    // The sweep line runs from 0 to 480, but row 480 is off the screen, which leaves 480 pixels.
    // The outline pays for its corners twice: four sides of 10 make 40. Text at 624 has room for
    // two of its three cells; at -10 only 6 of 16 rows show.
    const Case cases[] = {
        {"full-screen fill", [](Graphics& g) { g.fillBox(1, 5, 0, 0, 639, 479); }, 640 * 480 * kRowPixelCost},
        {"fill past the corner", [](Graphics& g) { g.fillBox(1, 5, 630, 470, 700, 900); },
         10 * 10 * kRowPixelCost},
        {"fill off the screen", [](Graphics& g) { g.fillBox(1, 5, 700, 0, 800, 10); }, 0},
        {"fill in mode 0", [](Graphics& g) { g.fillBox(0, 5, 0, 0, 639, 479); }, 0},
        {"sweep line", [](Graphics& g) { g.drawLine(1, 0, 5, 0, 5, 480); }, 480 * kLonePixelCost},
        {"line beyond the right edge", [](Graphics& g) { g.drawLine(1, 0, 640, 0, 640, 480); }, 0},
        {"box outline", [](Graphics& g) { g.drawBox(1, 1, 0, 0, 9, 9); }, (2 * 10 + 2 * 10) * kLonePixelCost},
        {"point", [](Graphics& g) { g.drawPoint(1, 3, 10, 10); }, kLonePixelCost},
        {"point outside", [](Graphics& g) { g.drawPoint(1, 3, 640, 10); }, 0},
        {"text, cut at the right edge", [](Graphics& g) { g.drawText(1, 1, 0, "ABC", 624, 0); },
         2 * 8 * 16 * kRowPixelCost},
        {"text above the top", [](Graphics& g) { g.drawText(1, 1, 0, "AB", 0, -10); },
         2 * 8 * 6 * kRowPixelCost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kit kit;
        EXPECT_EQ(kit.cost(c.draw), c.expected);
    }
}

TEST(DrawingCost, EveryRetraceCrossedWhileDrawingShowsTheFrame) {
    Kit kit;
    // Drops whatever was shown during setup, so that only the fills' retraces are compared.
    kit.console.presents.clear();
    const Nanos start = kit.machine.now();
    // Six full-screen fills, long enough to cross several retraces.
    for (int i = 0; i < 6; ++i) kit.g.fillBox(1, uint8_t(5 + i), 0, 0, 639, 479);
    const Nanos end = kit.machine.now();
    std::vector<Nanos> expected;
    // Starts at the first retrace strictly after the start and includes one that falls exactly on
    // the end.
    for (Nanos b = (start / platform::kRetracePeriod + 1) * platform::kRetracePeriod; b <= end;
         b += platform::kRetracePeriod)
        expected.push_back(b);
    EXPECT_EQ(kit.console.presents, expected);
    // Guards against an empty match: without several retraces crossed, the comparison above would
    // prove little.
    EXPECT_GE(expected.size(), 4u);
}

}  // namespace
}  // namespace timing_tests
