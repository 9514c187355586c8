// The pictures of the ship's view window as the game shows them: their colours after the
// damage flash and the palette cycle, and where the window sits between the two columns of bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/kits/Pcx.h"
#include "tests/harness/GameHarness.h"

namespace {

using testing_support::GameHarness;

const char* const kViewPictureTable[] = {"space.pcx", "ship1.pcx",   "ship2.pcx",   "ship3.pcx",  "ship4.pcx",
                                         "ship5.pcx", "ship6.pcx",   "ship7.pcx",   "exp.pcx",    "exp2.pcx",
                                         "base.pcx",  "PLANET1.PCX", "PLANET2.PCX", "ANCIENT.PCX"};

std::string testName(const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// The ship's view with `picture` in the window, as an episode leaves it.
struct ShipView {
    explicit ShipView(const std::string& picture, const std::string& keys = "") : h(keys) {
        h.prepareShipView();
        h.run([&](space4::Game& g) {
            g.state.pictureName = picture;
            g.showPicture();
        });
        shown = h.game->gfx().frame().palette;
    }
    GameHarness h;
    std::array<uint8_t, 768> shown{};
};

class ViewPicture : public testing::TestWithParam<const char*> {};

// Both effects end by writing back the palette saved when space.pcx was shown; every picture
// of the window must look the same in it as in its own.
TEST_P(ViewPicture, KeepsItsColoursThroughTheDamageFlash) {
    ShipView view(GetParam(), "<space>");
    auto& s = view.h.game->state;
    s.raceName = "TURICLIAN", s.shields = 5, s.enemyDamage = 10;
    view.h.run([](space4::Game& g) { g.enemyVolley(); });
    ASSERT_LT(s.hull, 200) << "the volley must break through the shields";
    EXPECT_EQ(view.h.game->gfx().frame().palette, view.shown);
}

TEST_P(ViewPicture, KeepsItsColoursThroughThePaletteCycle) {
    ShipView view(GetParam());
    view.h.run([](space4::Game& g) { g.cycleViewPalette(); });
    EXPECT_EQ(view.h.game->gfx().frame().palette, view.shown);
}

// The window stands as far from the right-hand bars (x 512..613) as from the left-hand ones
// (x 22..123), and the panel's frame, not the picture, fills both margins.
TEST_P(ViewPicture, StandsCentredBetweenTheBars) {
    std::vector<uint8_t> file, panelFile;
    ShipView view(GetParam());
    view.h.pc->data.read(GetParam(), file);
    view.h.pc->data.read("instr.pcx", panelFile);
    const auto picture = platform::pcx::decode(file);
    const auto panel = platform::pcx::decode(panelFile);
    ASSERT_TRUE(picture && panel);
    constexpr int kLeft = 160, kTop = 20, kLeftBarsEnd = 123, kRightBarsStart = 512;
    const int right = kLeft + picture->width;  // first column past the window
    ASSERT_EQ(kRightBarsStart - right, kLeft - (kLeftBarsEnd + 1));
    const auto& frame = view.h.game->gfx().frame();
    for (int y = kTop; y < kTop + picture->height; ++y)
        for (int x : {kLeftBarsEnd + 1, kLeft - 1, right, kRightBarsStart - 1})
            ASSERT_EQ(frame.pixels[y * 640 + x], panel->pixels[y * 640 + x]) << "(" << x << ", " << y << ")";
    auto frameCount = [&](int x) {
        int n = 0;
        for (int y = kTop; y < kTop + picture->height; ++y) n += panel->pixels[y * 640 + x] != 240;
        return n;
    };
    EXPECT_EQ(frameCount(kLeft - 1), frameCount(right)) << "the frame's edge beside the window";
}

INSTANTIATE_TEST_SUITE_P(Files, ViewPicture, testing::ValuesIn(kViewPictureTable), testName);

}  // namespace
