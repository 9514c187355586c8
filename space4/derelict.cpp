// The derelict Duralg ship, the last place of the quest, and the winning ending.
#include "space4/Game.h"

namespace space4 {

namespace {

// As on the planets: a quest flag other than 0 counts as the item held, whatever a saved game
// edited by hand put there.
bool held(int16_t questFlag) { return questFlag != 0; }

void drawDerelictText(Game& game, const char* text, int16_t y) {
    game.drawText(kPlanetColour, kPanelColour, text, kMessageX, y);
}

void leaveDerelict(Game& game) {
    game.waitForKey();
    game.clearMessageArea();
    game.showSpaceView();
}

struct ClosingLine {
    int16_t y;
    const char* text;
};
constexpr ClosingLine kClosingTextTable[] = {
    {30, "YOUR MISSION IS COMPLETE. A SUPERPOWERFUL WEAPON OF MASS DESTRUCTION WAS "},
    {60, "FOUND AND IS CAREFULLY BEING ANALYZED BY STAR LEAGUE SCIENTISTS WITH "},
    {90, "AWAY FROM THOSE WHO WOULD DO EVIL WITH IT.  YOU ARE GIVEN THE HIGHEST "},
    {120, "AWARD BY THE STAR LEAGUE AND ARE DECORATED IN FRONT OF THE UNIVERSE."},
    {150, "YOU ARE THEN GIVEN A PASS TO PLANET YUMILA, THE PLANET OF INFINITE DELIGHTS"},
    {180, "FOR MUCH NEEDED REST AND RELAXATION..."},
};
// In the default palette that the mode setting leaves: light blue on black.
constexpr int16_t kClosingColour = 9, kClosingBackground = 0, kClosingX = 5;

}  // namespace

void Game::visitDerelict() {
    if (state.mapView == 0) showStatusScreen();
    state.pictureName = "ANCIENT.PCX";
    showPicture();
    drawDerelictText(*this, "YOU HAVE FOUND THE DERELICT DURALG SHIP. IT GLIDES", kLine1);
    drawDerelictText(*this, "SILENTLY THROUGH SPACE. SENSORS ARE UNABLE TO REVEAL", kLine2);
    drawDerelictText(*this, "MUCH ABOUT THE SHIP. ENTRANCE SEEMS IMPOSSIBLE.", kLine3);
    waitForKey();
    clearMessageArea();

    if (!held(state.hasRing)) {
        drawDerelictText(*this, "YOU HAVE NO WAY TO ENTER THE SHIP.", kLine2);
        return leaveDerelict(*this);
    }
    drawDerelictText(*this, "USING THE RING FROM THE PLANET RIBIA YOU OPEN THE SHIP.", kLine1);
    waitForKey();
    clearMessageArea();

    if (!held(state.hasParchment)) {
        drawDerelictText(
            *this, "THERE IS A STRANGE ENERGY FIELD INSIDE THE SHIP. FURTHER ENTRANCE IMPOSSIBLE!", kLine1);
        return leaveDerelict(*this);
    }
    drawDerelictText(*this, "USING THE PARCHMENT YOUR CREW DEACTIVES THE FIELD, AND YOU'RE IN!", kLine1);
    waitForKey();
    winGame();
}

void Game::winGame() {
    wipeScreen();
    gfx().setGraphicsMode();  // cleared to black, default palette
    for (const ClosingLine& line : kClosingTextTable)
        drawText(kClosingColour, kClosingBackground, line.text, kClosingX, line.y);
    drawStarfield();  // the stars keep clear of the text's pixels
    if (state.soundMode > 0) {
        state.soundFileName = "end.mdi";
        playMusic();
    }
    waitForKey();
    gfx().setTextMode();
    soundShutdown();
    throw ProgramEnd{0, "win"};
}

}  // namespace space4
