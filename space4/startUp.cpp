// From the launch of the program to the first pass of the navigation loop.
#include <fstream>

#include "space4/Game.h"

namespace space4 {

void Game::startUp() {
    // Tests in text mode.
    state.markerBackground.fill(0);
    detectSound();
    pc_.dos.clearScreen();
    if (gfx().detectAdapter() == 0) {
        pc_.dos.print("VGA required");
        soundShutdown();
        throw ProgramEnd{1, "error"};
    }

    // The font is read before the graphics mode is set, so that a missing or short one is
    // reported on a readable screen.
    std::vector<uint8_t> font;
    std::string why;
    if (!pc_.data.read("space.fnt", font, &why, state.fontData.size()) ||
        font.size() < state.fontData.size()) {
        soundShutdown();
        if (why.empty()) why = "it holds " + std::to_string(font.size()) + " bytes, not 4098";
        throw FatalError{"the font \"space.fnt\" cannot be used (" + why +
                         "); data directory: " + pc_.data.folder().string()};
    }

    // Graphics mode and font.
    gfx().queryVideoMode();
    gfx().setGraphicsMode();
    std::copy(font.begin(), font.end(), state.fontData.begin());
    gfx().installFont(state.fontData);

    showIntroduction();

    // New game.
    state.shipX = 370;
    state.shipY = 120;
    state.hasBlueOrb = 0;
    state.hasRing = 0;
    state.hasParchment = 0;
    state.speed = 2;
    state.shields = 200;
    state.laserPower = 10;
    state.torpedoPower = 35;
    state.hull = 200;
    state.energy = 100;
    state.fuel = 1000;
    state.food = 1000;
    random_.seed(options_.seed ? *options_.seed : pc_.dos.timeOfDay());
    state.pictureName = "galaxy.pcx";
    showPicture();
    moveUpdate();
    navigationLoop();
}

}  // namespace space4
