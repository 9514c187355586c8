// The navigation loop, the move update and the map triggers.
#include <algorithm>
#include <cstdint>

#include "space4/Game.h"

namespace space4 {

namespace {

struct MapTrigger {
    int16_t x, y;
    void (Game::*episode)();
};

// Twelve fixed map positions and the episode each starts when the ship stands exactly there.
constexpr MapTrigger MapTriggerTable[] = {
    {221, 110, &Game::visitStarBase}, {87, 55, &Game::visitStarBase},   {332, 225, &Game::visitStarBase},
    {520, 307, &Game::visitStarBase}, {610, 140, &Game::visitStarBase}, {44, 140, &Game::visitStarBase},
    {123, 79, &Game::visitOiglam},    {255, 188, &Game::visitCalmelax}, {331, 66, &Game::visitDesertWorld},
    {522, 411, &Game::visitRibia},    {441, 234, &Game::visitTala},     {88, 314, &Game::visitDerelict},
};

constexpr uint8_t kScanLeft = 75, kScanRight = 77, kScanUp = 72, kScanDown = 80;
constexpr uint8_t kEsc = 27;

// A step of a game value that stops at the ends of the 16-bit range instead of wrapping round, so
// that a value from a hand-edited saved game at an end still meets the clamps and the tests for
// 0 or less that follow.
int16_t stepWithoutWrapping(int16_t value, int delta) {
    // The sum is made in int: -32768 - 1 is held at -32768, where a plain 16-bit result would wrap
    // to 32767 and pass for a full tank.
    return int16_t(std::clamp(int(value) + delta, int(INT16_MIN), int(INT16_MAX)));
}

}  // namespace

// Must run before shipX or shipY changes, because the saved pixels go back at the current
// position. In the ship's view there is no marker to remove.
void Game::restoreMarkerBackground() {
    if (state.mapView == 1) return;
    gfx().putSprite(1, 245, state.shipX, state.shipY, state.markerBackground);
}

// One turn at the current position: clamp, map trigger, read-out, supplies, then the random roll.
// The clamp comes first so that triggers and drawing see x in 3..635 and y in 3..475.
void Game::moveUpdate() {
    if (state.shipX >= 635) state.shipX = 635;
    if (state.shipX <= 3) state.shipX = 3;
    if (state.shipY <= 3) state.shipY = 3;
    if (state.shipY >= 475) state.shipY = 475;

    for (const MapTrigger& t : MapTriggerTable)
        if (state.shipX == t.x && state.shipY == t.y) (this->*t.episode)();

    // The read-out is the map position plus 500: a ship at 221, 110 shows 721 and 610.
    state.xReadout = " " + std::to_string(state.shipX + 500);
    state.yReadout = " " + std::to_string(state.shipY + 500);
    const std::string readout = "X:" + state.xReadout + " Y: " + state.yReadout + " ";
    if (state.mapView == 1) drawText(kLabelColour, kPanelColour, readout, 256, 460);
    else drawText(kPanelColour, 254, readout, 256, 460);

    state.fuel = stepWithoutWrapping(state.fuel, -1);
    state.food = stepWithoutWrapping(state.food, -1);
    if (state.mapView == 1) {
        drawStatusBars();
        cycleViewPalette();
    }
    // Running out only records a cause here; navigationLoop plays the ending. Fuel is tested after
    // food, so when both reach 0 in one move, cause 1 replaces cause 2.
    if (state.food <= 0) {
        state.food = 0;
        state.gameOverCause = 2;
    }
    if (state.fuel <= 0) {
        state.fuel = 0;
        state.gameOverCause = 1;
    }

    // A single roll decides both events, so one move can't bring an encounter and a space event
    // together.
    state.randomRoll = randomInt(100, 1);
    if (state.randomRoll == 3) {
        startEncounter();
        return;
    }
    if (state.randomRoll == 9) {
        runSpaceEvent();
        return;
    }
    if (state.mapView == 1) return;
    // The pixels under the marker are saved before it is drawn, or the next restore would paint
    // the marker itself back onto the map.
    gfx().getBlock(state.shipX, state.shipY, int16_t(state.shipX + 3), int16_t(state.shipY + 1),
                   state.markerBackground);
    gfx().drawLine(1, 245, state.shipX, state.shipY, int16_t(state.shipX + 3), state.shipY);
    flushKeys();
}

void Game::navigationLoop() {
    for (;;) {
        readKey();
        const std::string& key = state.lastKey;

        if (!key.empty()) {
            // Only the last byte is compared, so a one-byte key with the same code, such as "K"
            // (75), also moves the ship.
            const uint8_t last = uint8_t(key.back());
            int16_t dx = 0, dy = 0;
            if (last == kScanLeft) dx = -1;
            else if (last == kScanRight) dx = 1;
            else if (last == kScanUp) dy = -1;
            else if (last == kScanDown) dy = 1;
            if (dx != 0 || dy != 0) {
                // Erase at the old position, step, then update. The continue skips the ending
                // tests below, so an ending waits for a pass without a move.
                restoreMarkerBackground();
                state.shipX = stepWithoutWrapping(state.shipX, dx);
                state.shipY = stepWithoutWrapping(state.shipY, dy);
                moveUpdate();
                continue;
            }
        }
        if (key.size() == 1 && uint8_t(key[0]) == kEsc) {
            quitGamePrompt();
            continue;
        }
        if (key == " " && state.mapView == 0) {
            state.mapView = 1;
            showStatusScreen();
            // key refers to lastKey, so clearing it stops the next test from switching straight
            // back to the map.
            state.lastKey.clear();
        }
        if (state.lastKey == " " && state.mapView == 1) {
            state.mapView = 0;
            state.pictureName = "galaxy.pcx";
            showPicture();
            // Draws the marker on the fresh map, but as a full turn: it costs one fuel and one
            // food and can start an episode or encounter.
            moveUpdate();
        }
        // Tested after the view switch, whose moveUpdate may just have set the cause. Neither
        // ending returns.
        if (state.gameOverCause == 1) outOfFuelEnding();
        if (state.gameOverCause == 2) outOfFoodEnding();
        if (state.lastKey == "1") {
            loadGamePrompt();
            continue;
        }
        if (state.lastKey == "2") {
            saveGamePrompt();
            continue;
        }
        if (state.lastKey == "3" && state.soundMode >= 1) {
            state.soundMode = -1;
            showStatusScreen();
            clearMessageArea();
            drawText(kMessageColour, kPanelColour, "SOUND OFF", kMessageX, kLine1);
            waitForKey();
            showSpaceView();
        }
        if (state.lastKey == "3" && state.soundMode == -1) {
            state.soundMode = 1;
            showStatusScreen();
            clearMessageArea();
            drawText(kMessageColour, kPanelColour, "SOUND ON", kMessageX, kLine1);
            waitForKey();
            showSpaceView();
        }
        // On the map, an idle pass makes the marker blink by redrawing it in colours 246 and 247
        // with a wait after each.
        if (state.mapView != 1) {
            gfx().drawLine(1, 246, state.shipX, state.shipY, int16_t(state.shipX + 3), state.shipY);
            waitRetrace(2);
            gfx().drawLine(1, 247, state.shipX, state.shipY, int16_t(state.shipX + 3), state.shipY);
            waitRetrace(2);
        }
    }
}

}  // namespace space4
