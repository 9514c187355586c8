// The shared screen routines: pictures, the ship's view and its status panel, key waits, and
// the two full-screen effects.
#include <algorithm>
#include <cmath>

#include "space4/Game.h"

namespace space4 {

namespace {

// Nearest integer, halves to the even neighbour (the default rounding of the FPU).
int16_t nearest(double v) { return int16_t(std::nearbyint(v)); }

struct LabelPlace {
    const char* text;
    int16_t x, y;
};
constexpr LabelPlace kStatusLabelTable[] = {{"SHIELDS", 22, 85}, {"FUEL", 22, 145},  {"ENERGY", 22, 205},
                                            {"DAMAGE", 512, 85}, {"FOOD", 512, 145}, {"SPEED", 512, 205}};

constexpr const char* kSpaceViewHint = "PRESS SPACEBAR FOR NAVIGATION SCREEN. ";

}  // namespace

void Game::showPicture() {
    auto& g = gfx();
    if (state.mapView == 0) g.displayOff();
    int16_t width = 0, height = 0, colours = 0;
    // A picture that cannot be read leaves picturePalette as it was; that is written again.
    std::array<uint8_t, 768> palette;
    if (g.pcxInfo(state.pictureName, width, height, colours, palette) == 0) {
        state.picturePalette = palette;
        const size_t count = std::min<size_t>(size_t(std::max<int16_t>(colours, 0)) * 3, 768);
        const bool scale =
            std::any_of(state.picturePalette.begin(), state.picturePalette.begin() + ptrdiff_t(count),
                        [](uint8_t c) { return c > 63; });
        if (scale)
            for (size_t i = 0; i < count; ++i) state.picturePalette[i] = uint8_t(state.picturePalette[i] / 4);
    }
    g.writePalette(state.picturePalette, 0, 255);
    if (state.mapView == 0) {
        pc_.trace.picture(state.pictureName, 0, 0);
        g.pcxPut(1, 0, 0, state.pictureName);
        g.displayOn();
    } else {
        pc_.trace.picture(state.pictureName, 160, 20);
        g.pcxPut(1, 160, 20, state.pictureName);
    }
    pollPoint();
}

void Game::cycleViewPalette() {
    for (int16_t j = 1; j <= 10; ++j) {
        gfx().rotatePalette(state.screenPalette, 54, 75, j);
        pollPoint();
    }
    gfx().writePalette(state.screenPalette, 0, 255);
}

void Game::clearMessageArea() { gfx().fillBox(1, kPanelColour, 20, 350, 620, 455); }

void Game::flushKeys() {
    while (!state.lastKey.empty()) readKey();
}

void Game::waitForKey() {
    flushKeys();
    do {
        readKey();
    } while (state.lastKey.empty());
}

void Game::showStatusScreen() {
    state.mapView = 0;
    state.pictureName = "instr.pcx";
    showPicture();
    state.mapView = 1;
    state.pictureName = "space.pcx";
    showPicture();
    gfx().readPalette(state.screenPalette, 0, 255);
    drawText(kLabelColour, kPanelColour, "X: " + state.xReadout + " Y: " + state.yReadout, 256, 460);
    drawStatusBars();
    drawStatusLabels();
    drawText(kMessageColour, kPanelColour, kSpaceViewHint, kMessageX, kLine1);
}

void Game::showSpaceView() {
    state.pictureName = "SPACE.PCX";
    showPicture();
    drawText(kMessageColour, kPanelColour, kSpaceViewHint, kMessageX, kLine1);
}

void Game::returnToSpaceView() {
    clearMessageArea();
    showSpaceView();
    state.pictureName = "SPACE.PCX";
    showPicture();
}

void Game::drawStatusBars() {
    auto& g = gfx();
    // The kit takes 16-bit corners. A length from the saved game can carry a corner past the
    // 16-bit range; such a corner lies far off the screen on its side, and is given to the kit
    // at the end of the range, which clips the box the same.
    const auto corner = [](int v) { return int16_t(std::clamp(v, int(INT16_MIN), int(INT16_MAX))); };
    // A bar from the column's left edge, then the rest of its row in the panel colour.
    const auto bar = [&](int left, int backStart, int right, int top, int length, int16_t colour) {
        g.fillBox(1, colour, corner(left), corner(top), corner(left + length), corner(top + 20));
        g.fillBox(1, kPanelColour, corner(backStart), corner(top), corner(right), corner(top + 20));
    };
    if (state.shields <= 0) state.shields = 0;
    const int shieldsL = std::min(int(nearest(state.shields / 2.0)), 100);
    bar(22, 23 + shieldsL, 122, 102, shieldsL, 252);
    const int fuelL = std::min(int(nearest(state.fuel / 10.0)), 100);
    bar(22, 23 + fuelL, 122, 162, fuelL, 244);
    if (state.energy <= 0) state.energy = 0;
    const int energyL = state.energy;
    bar(22, 23 + energyL, 122, 222, energyL, 243);
    const int damageL = 100 - state.hull / 2;
    bar(512, 512 + damageL, 612, 102, damageL, 249);
    const int foodL = std::min(int(nearest(state.food / 10.0)), 100);
    bar(512, 513 + foodL, 612, 162, foodL, 242);
    const int speedL = state.speed;
    bar(512, 513 + speedL, 612, 222, speedL, 252);
}

void Game::drawStatusLabels() {
    for (const LabelPlace& label : kStatusLabelTable)
        drawText(kLabelColour, kPanelColour, label.text, label.x, label.y);
}

void Game::drawStarfield() {
    auto& g = gfx();
    g.displayOff();
    for (int i = 0; i < 1000; ++i) {
        int16_t x = int16_t(random_.real() * 640 + 1);
        int16_t y = int16_t(random_.real() * 480 + 1);
        if (g.readPixel(x, y) != 0) x = 1, y = 1;
        const int16_t colour = int16_t(random_.real() * 10 + 21);
        g.drawPoint(1, colour, x, y);
    }
    g.displayOn();
    pollPoint();
}

void Game::wipeScreen() {
    for (int16_t i = 0; i <= 320; ++i) {
        gfx().drawLine(1, 0, i, 0, i, 480);
        gfx().drawLine(1, 0, int16_t(i + 320), 0, int16_t(i + 320), 480);
    }
    pollPoint();
}

}  // namespace space4
