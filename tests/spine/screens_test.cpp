// What the screen shows, as a player would see it: the blinking marker, the wipe, a picture's
// palette, the palette after a move in the ship's view and the stars of the winning screen.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "../harness/GameHarness.h"
#include "platform/kits/Pcx.h"
#include "../harness/Draws.h"
#include "../harness/Probe.h"

namespace {

using testing_support::GameHarness;

uint8_t pixel(GameHarness& h, int x, int y) { return h.game->gfx().frame().pixels[size_t(y * 640 + x)]; }

TEST(Screens, TheShipMarkerBlinksOnTheMap) {
    GameHarness h("<wait 40> <right> <wait 40>");
    h.prepareShipView();
    auto& s = h.game->state;
    s.mapView = 0;
    s.pictureName = "galaxy.pcx";
    h.game->showPicture();
    h.game->random().seed(testing_support::quietSeed(2));
    h.game->moveUpdate();
    // At every retrace, as the screen shows it: the colours of the marker's four pixels, where it
    // stands now. (Between two retraces drawing takes time, and a move's read-out is drawn between
    // putting back the old marker's pixels and drawing the new one.)
    std::vector<int> seen;
    bool whole = true;
    testing_support::Probe probe(h.pc->machine, 0, platform::kRetracePeriod, [&](platform::Nanos) {
        const int c = pixel(h, s.shipX, s.shipY);
        for (int dx = 1; dx < 4; ++dx) whole &= pixel(h, s.shipX + dx, s.shipY) == c;
        if (seen.empty() || seen.back() != c) seen.push_back(c);
    });
    EXPECT_EQ(h.run([](space4::Game& g) { g.navigationLoop(); }), "script");
    EXPECT_TRUE(whole) << "the four pixels of the marker change together";
    EXPECT_EQ(s.shipX, 371);
    // 80 retraces at 4 a blink: about twenty changes each way, between 246 and 247 (and the 245
    // of a move, when it lasts long enough to be caught).
    int blinks = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i] >= 245 && seen[i] <= 247) << seen[i];
        if (i > 0 && seen[i - 1] == 246 && seen[i] == 247) ++blinks;
    }
    EXPECT_GE(blinks, 15);
}

TEST(Screens, TheWipeLeavesBothHalvesBlack) {
    GameHarness h("");
    h.prepareShipView();
    auto& g = h.game->gfx();
    g.fillBox(1, 77, 0, 0, 639, 479);
    h.game->wipeScreen();
    size_t lit = 0;
    for (uint8_t p : g.frame().pixels) lit += p != 0;
    EXPECT_EQ(lit, 0u);
}

// A picture of 4 x 4 pixels whose palette's largest component is `largest`.
std::vector<uint8_t> smallPicture(uint8_t largest) {
    platform::pcx::Image image;
    image.width = image.height = 4;
    image.pixels.assign(16, 1);
    image.palette[3] = largest, image.palette[4] = 40, image.palette[5] = 8;  // colour 1
    image.palette[765] = 63;                                                  // colour 255
    return platform::pcx::encode(image);
}

TEST(Screens, APaletteAlreadyInDisplayUnitsIsWrittenAsItIs) {
    struct Case {
        uint8_t largest;
        std::array<uint8_t, 3> colour1;
        uint8_t colour255Red;
    };
    for (const Case c : {Case{63, {63, 40, 8}, 63}, Case{64, {16, 10, 2}, 15}, Case{255, {63, 10, 2}, 15}}) {
        SCOPED_TRACE(int(c.largest));
        const auto data = testing_support::linkedDataFolder("palette");
        const auto bytes = smallPicture(c.largest);
        std::ofstream(data / "probe.pcx", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        testing_support::HarnessOptions o;
        o.dataDir = data;
        GameHarness h("", o);
        h.prepareShipView();
        h.game->state.pictureName = "probe.pcx";
        h.game->showPicture();
        const auto& palette = h.game->gfx().frame().palette;
        EXPECT_EQ((std::array<uint8_t, 3>{palette[3], palette[4], palette[5]}), c.colour1);
        EXPECT_EQ(palette[765], c.colour255Red);
        EXPECT_EQ(pixel(h, 161, 21), 1);  // drawn in the view window
    }
}

TEST(Screens, AfterAMoveInTheShipsViewTheScreenPaletteIsBackWhole) {
    GameHarness h("");
    h.prepareShipView();
    auto& s = h.game->state;
    s.pictureName = "ship3.pcx";  // another palette in the window since the screen's was read
    h.game->showPicture();
    for (size_t i = 0; i < 768; ++i) s.screenPalette[i] = uint8_t((i * 7 + 3) % 64);  // every entry its own
    h.game->random().seed(testing_support::quietSeed());
    h.game->moveUpdate();
    EXPECT_EQ(h.game->gfx().frame().palette, s.screenPalette);
}

TEST(Screens, TheWinningScreenHasItsStars) {
    GameHarness h("");
    h.prepareShipView();
    EXPECT_EQ(h.run([](space4::Game& g) { g.winGame(); }), "script");  // waiting on the last screen
    const auto& frame = h.game->gfx().frame();
    EXPECT_TRUE(frame.displayOn);
    size_t stars = 0;
    std::set<int> colours;
    for (uint8_t p : frame.pixels)
        if (p >= 21 && p <= 30) ++stars, colours.insert(p);
    // 1000 points on a black screen but for the text; a few share a place or land on (1, 1).
    EXPECT_GE(stars, 900u);
    EXPECT_LE(stars, 1000u);
    EXPECT_EQ(colours.size(), 10u);
}

}  // namespace
