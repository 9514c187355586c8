// The spine of the game: the status panel's bars, the move update and the navigation loop.
#include <gtest/gtest.h>

#include "../harness/GameHarness.h"

namespace {

using testing_support::GameHarness;

// Pixels of a colour along one row between two columns, inclusive.
int run(space4::Game& g, int colour, int y, int x1, int x2) {
    int n = 0;
    for (int x = x1; x <= x2; ++x) n += g.pc().graphics.frame().pixels[size_t(y * 640 + x)] == colour;
    return n;
}

struct BarCase {
    const char* what;
    int16_t value;
    int visible;  // pixels of the bar's colour in its row
};

TEST(StatusBars, LengthsAtTheEdgeValues) {
    GameHarness h("");
    h.prepareShipView();
    auto& g = *h.game;
    // A bar of length L paints L + 1 columns; a full one of 100 loses its last column to the
    // background box, which starts at 23 + L.
    for (BarCase c : {BarCase{"shields", 200, 100}, BarCase{"shields", 300, 100}, BarCase{"shields", 150, 76},
                      BarCase{"shields", 99, 51}, BarCase{"shields", 0, 1}, BarCase{"shields", -40, 1}}) {
        g.state.shields = c.value;
        g.drawStatusBars();
        EXPECT_EQ(run(g, 252, 110, 22, 123), c.visible) << c.what << " " << c.value;
    }
    EXPECT_EQ(g.state.shields, 0);  // the bar set it from -40
    for (BarCase c : {BarCase{"fuel", 995, 100}, BarCase{"fuel", 985, 99}, BarCase{"fuel", 5000, 100}}) {
        g.state.fuel = c.value;
        g.drawStatusBars();
        EXPECT_EQ(run(g, 244, 170, 22, 123), c.visible) << c.what << " " << c.value;
    }
    // DAMAGE: 100 - hull / 2, truncating; its background box covers the bar's last column.
    for (BarCase c : {BarCase{"hull", 151, 25}, BarCase{"hull", 200, 0}, BarCase{"hull", 0, 100}}) {
        g.state.hull = c.value;
        g.drawStatusBars();
        EXPECT_EQ(run(g, 249, 110, 512, 613), c.visible) << c.what << " " << c.value;
    }
    g.state.energy = -5;
    g.drawStatusBars();
    EXPECT_EQ(g.state.energy, 0);
}

TEST(StatusBars, ExtremeValuesFromAHandEditedGameStayOnScreen) {
    GameHarness h("");
    h.prepareShipView();
    auto& s = h.game->state;
    for (int16_t v : {int16_t(-32768), int16_t(32767)}) {
        s.hull = v, s.fuel = v, s.food = v, s.speed = v, s.shields = v, s.energy = v;
        h.game->drawStatusBars();  // drawing is clipped; nothing to crash on
    }
    SUCCEED();
}

// A seed whose first roll of moveUpdate starts no episode.
uint32_t quietSeed(GameHarness& h) {
    for (uint32_t seed = 1;; ++seed) {
        h.game->random().seed(seed);
        const int roll = h.game->randomInt(100, 1);
        if (roll != 3 && roll != 9) {
            h.game->random().seed(seed);
            return seed;
        }
    }
}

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
    struct Case { int16_t fuel, food, cause; };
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

TEST(NavigationLoop, SpaceOnTheMapIsFreeAndSpaceInTheViewCostsAMove) {
    GameHarness h("<space>");
    h.prepareShipView();
    auto& s = h.game->state;
    s.mapView = 0;
    quietSeed(h);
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

TEST(NavigationLoop, CapitalLettersWithTheCursorScanCodesMoveTheShip) {
    struct Case { const char* key; int dx, dy; };
    for (Case c : {Case{"M", 1, 0}, Case{"K", -1, 0}, Case{"H", 0, -1}, Case{"P", 0, 1}, Case{"<right>", 1, 0},
                   Case{"<up>", 0, -1}, Case{"m", 0, 0}}) {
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
