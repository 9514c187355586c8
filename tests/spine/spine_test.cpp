// The spine of the game: the status panel's bars, the move update and the navigation loop.
#include <gtest/gtest.h>

#include "../harness/Draws.h"
#include "../harness/GameHarness.h"

namespace {

using testing_support::GameHarness;

// Pixels of a colour along one row between two columns, inclusive.
int run(space4::Game& g, int colour, int y, int x1, int x2) {
    int n = 0;
    // Each comparison adds 1 or 0. A range whose end lies before its start gives 0, which the
    // DAMAGE case of 200 relies on: with nothing visible its range is 512 to 511.
    for (int x = x1; x <= x2; ++x) n += g.pc().graphics.frame().pixels[size_t(y * 640 + x)] == colour;
    return n;
}

// Ties a bar to the state field that feeds it. The member pointer lets one loop set whichever
// field a case is about. Both column ranges are 102 wide.
struct Bar {
    const char* name;
    int16_t space4::GameState::*field;
    int colour, row, left, right;  // a row through the bar (8 below its top); the columns its boxes may paint
};
const Bar kShields{"SHIELDS", &space4::GameState::shields, 252, 110, 22, 123};
const Bar kFuel{"FUEL", &space4::GameState::fuel, 244, 170, 22, 123};
const Bar kEnergy{"ENERGY", &space4::GameState::energy, 243, 230, 22, 123};
// Hull runs the other way round from the other bars: the table expects no coloured pixels at 200
// and 100 of them at 0.
const Bar kDamage{"DAMAGE", &space4::GameState::hull, 249, 110, 512, 613};
const Bar kFood{"FOOD", &space4::GameState::food, 242, 170, 512, 613};
const Bar kSpeed{"SPEED", &space4::GameState::speed, 252, 230, 512, 613};

struct BarCase {
    const Bar* bar;
    int16_t value;
    // Lengths that fall on a half go to the even number in the FUEL cases: 985 is 98.5 and 975 is
    // 97.5, both become 98 and show 99 columns. 995 is 99.5, becomes 100 and counts as full.
    int visible;  // pixels of the bar's colour in its row
};

// A bar of length L paints L + 1 columns; a full one of 100 loses its last column to the
// background box, which starts at 23 + L (DAMAGE: at 512 + L, so it always loses one).
const BarCase kBarTable[] = {
    {&kShields, 200, 100}, {&kShields, 300, 100}, {&kShields, 150, 76}, {&kShields, 99, 51},
    {&kShields, 0, 1},     {&kShields, -40, 1},   {&kFuel, 995, 100},   {&kFuel, 985, 99},
    {&kFuel, 975, 99},     {&kFuel, 5000, 100},   {&kFuel, 0, 1},       {&kEnergy, 100, 100},
    {&kEnergy, 50, 51},    {&kEnergy, 0, 1},      {&kEnergy, -5, 1},    {&kDamage, 151, 25},
    {&kDamage, 200, 0},    {&kDamage, 1, 100},    {&kDamage, 0, 100},   {&kFood, 1000, 100},
    {&kFood, 985, 99},     {&kFood, 9000, 100},   {&kFood, 0, 1},       {&kSpeed, 2, 3},
    {&kSpeed, 5, 6},       {&kSpeed, 0, 1},
};

TEST(StatusBars, EachBarHasItsLengthAndStaysInItsBox) {
    for (const BarCase& c : kBarTable) {
        SCOPED_TRACE(std::string(c.bar->name) + " " + std::to_string(c.value));
        // A new game for each case keeps one bar's pixels and state out of the next.
        GameHarness h("");
        h.prepareShipView();
        auto& g = *h.game;
        // From the longest bar down: what the shorter one leaves of the longer is the panel colour.
        g.state.*c.bar->field = c.bar->field == &space4::GameState::hull ? int16_t(0) : int16_t(1000);
        g.drawStatusBars();
        // Copied by value, since the second draw changes the frame and the comparison below needs
        // the pixels from before it.
        const auto before = g.pc().graphics.frame().pixels;
        g.state.*c.bar->field = c.value;
        g.drawStatusBars();
        const auto& after = g.pc().graphics.frame().pixels;
        // Three counts pin the row down. For SHIELDS at 150: 76 pixels between 22 and 123, the
        // same 76 between 22 and 97, so none stray further right, and the other 26 columns in the
        // panel colour 240.
        EXPECT_EQ(run(g, c.bar->colour, c.bar->row, c.bar->left, c.bar->right), c.visible);
        EXPECT_EQ(run(g, c.bar->colour, c.bar->row, c.bar->left, c.bar->left + c.visible - 1), c.visible)
            << "the bar starts at the column's left edge";
        EXPECT_EQ(run(g, 240, c.bar->row, c.bar->left + c.visible, c.bar->right),
                  c.bar->right - c.bar->left + 1 - c.visible);
        size_t outside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // The box is 21 rows high: for row 110 it runs from 102 to 122. A pixel that
                // differs anywhere else counts as a spill.
                const bool inBox =
                    x >= c.bar->left && x <= c.bar->right && y >= c.bar->row - 8 && y <= c.bar->row + 12;
                outside += !inBox && before[size_t(y * 640 + x)] != after[size_t(y * 640 + x)];
            }
        EXPECT_EQ(outside, 0u) << "pixels changed outside the bar's box";
    }
}

TEST(StatusBars, AnEmptyShieldOrEnergyIsSetToZero) {
    GameHarness h("");
    h.prepareShipView();
    h.game->state.shields = -40, h.game->state.energy = -5;
    // Drawing also writes to the state: a negative value is stored as 0, not just shown as an
    // empty bar.
    h.game->drawStatusBars();
    EXPECT_EQ(h.game->state.shields, 0);
    EXPECT_EQ(h.game->state.energy, 0);
}

TEST(StatusBars, ExtremeValuesFromAHandEditedGameTouchOnlyTheBarRows) {
    // Whatever a file holds, the labels, the read-out and the message area stay as they were.
    GameHarness h("");
    h.prepareShipView();
    auto& g = *h.game;
    auto& s = g.state;
    const auto before = g.pc().graphics.frame().pixels;
    for (int16_t v : {int16_t(-32768), int16_t(32767)}) {
        // All six are set again on each pass, because drawing raises negative shields and energy
        // to 0.
        s.hull = v, s.fuel = v, s.food = v, s.speed = v, s.shields = v, s.energy = v;
        g.drawStatusBars();
        const auto& after = g.pc().graphics.frame().pixels;
        size_t changed = 0;
        for (int y = 0; y < 480; ++y) {
            // The bands are the boxes of rows 110, 170 and 230, from 8 above to 12 below. Whole
            // rows are left out here; the table test checks their columns.
            const bool barRow = (y >= 102 && y <= 122) || (y >= 162 && y <= 182) || (y >= 222 && y <= 242);
            for (int x = 0; x < 640 && !barRow; ++x)
                changed += before[size_t(y * 640 + x)] != after[size_t(y * 640 + x)];
        }
        EXPECT_EQ(changed, 0u) << v;
        EXPECT_GE(s.shields, 0);
        EXPECT_GE(s.energy, 0);
    }
}

// Called after prepareShipView in each test, so the move starts from the same random numbers
// whatever the setup did. The harness function needs its qualifier, or this one of the same name
// would hide it.
void quietSeed(GameHarness& h) { h.game->random().seed(testing_support::quietSeed()); }

// The ship is put back from (2, 476) to (3, 475), yet fuel and food are still charged. The
// read-outs are the position plus 500: 3 gives 503 and 475 gives 975.
TEST(MoveUpdate, AMoveAgainstTheEdgeStillCosts) {
    GameHarness h("");
    h.prepareShipView();
    auto& s = h.game->state;
    s.mapView = 0;
    s.shipX = 2, s.shipY = 476;
    quietSeed(h);
    h.run([](space4::Game& g) { g.moveUpdate(); });
    EXPECT_EQ(s.shipX, 3);
    EXPECT_EQ(s.shipY, 475);
    EXPECT_EQ(s.fuel, 999);
    EXPECT_EQ(s.food, 999);
    EXPECT_EQ(s.xReadout, " 503");
    EXPECT_EQ(s.yReadout, " 975");
    EXPECT_TRUE(h.has(GameHarness::textLine(256, 460, 240, 254, "X: 503 Y:  975 ")));
}

TEST(MoveUpdate, FuelWinsWhenBothRunOutOnTheSameMove) {
    struct Case {
        int16_t fuel, food, cause;
    };
    // Cause 1 is fuel and 2 is food. At 1/1 both run out and fuel is reported; at 5/1 only food
    // does. A fuel of -3 already counts as run out, and neither store may end below 0.
    for (Case c : {Case{1, 1, 1}, Case{5, 1, 2}, Case{1, 5, 1}, Case{-3, 10, 1}}) {
        GameHarness h("");
        h.prepareShipView();
        auto& s = h.game->state;
        s.fuel = c.fuel, s.food = c.food;
        quietSeed(h);
        h.run([](space4::Game& g) { g.moveUpdate(); });
        EXPECT_EQ(s.gameOverCause, c.cause) << c.fuel << "/" << c.food;
        EXPECT_GE(s.fuel, 0);
        EXPECT_GE(s.food, 0);
    }
}

// A mapView of 0 means the map is showing. Going from 0 to 1 leaves fuel at 1000; going from the
// ship's view back to 0 takes one unit and draws galaxy.pcx.
TEST(NavigationLoop, SpaceOnTheMapIsFreeAndSpaceInTheViewCostsAMove) {
    GameHarness h("<space>");
    h.prepareShipView();
    auto& s = h.game->state;
    s.mapView = 0;
    quietSeed(h);
    // The loop ends here because the key script is used up, which the run reports as "script".
    EXPECT_EQ(h.run([](space4::Game& g) { g.navigationLoop(); }), "script");
    EXPECT_EQ(s.mapView, 1);
    EXPECT_EQ(s.fuel, 1000);

    GameHarness v("<space>");
    v.prepareShipView();
    quietSeed(v);
    EXPECT_EQ(v.run([](space4::Game& g) { g.navigationLoop(); }), "script");
    EXPECT_EQ(v.game->state.mapView, 0);
    EXPECT_EQ(v.game->state.fuel, 999);
    EXPECT_GE(v.find("picture galaxy.pcx 0 0"), 0);
}

// A cursor key's scan code equals a capital letter's ASCII code: 4Dh is right and M, 4Bh left and
// K, 48h up and H, 50h down and P. Lower-case m is 6Dh and matches none, so the ship stays at
// (370, 120).
TEST(NavigationLoop, CapitalLettersWithTheCursorScanCodesMoveTheShip) {
    struct Case {
        const char* key;
        int dx, dy;
    };
    for (Case c : {Case{"M", 1, 0}, Case{"K", -1, 0}, Case{"H", 0, -1}, Case{"P", 0, 1},
                   Case{"<right>", 1, 0}, Case{"<up>", 0, -1}, Case{"m", 0, 0}}) {
        GameHarness h(c.key);
        h.prepareShipView();
        quietSeed(h);
        h.run([](space4::Game& g) { g.navigationLoop(); });
        EXPECT_EQ(h.game->state.shipX, 370 + c.dx) << c.key;
        EXPECT_EQ(h.game->state.shipY, 120 + c.dy) << c.key;
    }
}

TEST(Screens, FlushKeysWithAnEmptyLastKeyReadsNothing) {
    GameHarness h("");
    h.prepareShipView();
    h.pc->dos.keyBuffer().push("a");
    h.game->state.lastKey.clear();
    // An empty lastKey leaves the waiting "a" in the buffer. With "x" in it, the second call
    // drains the buffer and clears lastKey as well.
    h.game->flushKeys();
    EXPECT_EQ(h.pc->dos.keyBuffer().size(), 1u);
    h.game->state.lastKey = "x";
    h.run([](space4::Game& g) { g.flushKeys(); });
    EXPECT_TRUE(h.pc->dos.keyBuffer().empty());
    EXPECT_TRUE(h.game->state.lastKey.empty());
}

TEST(Screens, AViewPictureNeverBlanksTheDisplayAndAMissingOneKeepsThePalette) {
    GameHarness h("");
    h.prepareShipView();
    auto& g = *h.game;
    const auto palette = g.pc().graphics.frame().palette;
    g.state.pictureName = "nosuch.pcx";
    g.showPicture();
    EXPECT_TRUE(g.pc().graphics.frame().displayOn);
    EXPECT_EQ(g.pc().graphics.frame().palette, palette);
}

}  // namespace
