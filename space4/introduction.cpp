// The title, the instructions, the mission briefing and the galactic date.
#include "space4/CreditLine.h"
#include "space4/Game.h"

namespace space4 {

namespace {

// One row of a text screen. It holds no x or background, because the loop that draws a table gives
// every row the same ones.
struct Line {
    int16_t y;
    int16_t colour;
    const char* text;
};

// All rows start at x 115, so the leading spaces do the centring. The y values must stay inside
// the box from 290 to 430 that is filled behind them.
constexpr Line kInstructionTable[] = {
    {300, 3, "                   INSTRUCTIONS                        "},
    {320, 3, "      USE THE CURSOR KEYS TO NAVIGATE YOUR SHIP         "},
    {340, 3, "        PRESS THE ESCAPE KEY TO EXIT THE GAME           "},
    {360, 3, "USE THE SPACE BAR TO TOGGLE BETWEEN NAVIGATION SCREENS  "},
    {380, 3, "  PRESS 1 TO SAVE THE GAME, PRESS 2 TO LOAD THE GAME."},
    {400, 3, "           PRESS 3 TO TOGGLE SOUND ON/OFF."},
};

constexpr Line kBriefingTable[] = {
    {0, 4, "MESSAGE FROM STAR LEAGUE      SECURITY CODE OMEGA TOP SECRET "},
    {40, 9, "ATTENTION: KESTRIUM ROLAN YOU HAVE A NEW MISSION. SENSORS PICKED UP"},
    {70, 9, "A HUGE DERELICT SPACECRAFT BELONGING TO THE ANCIENT RACE CALLED THE  "},
    {100, 9, "DURALG ENTERING INTO THE JASMINE GALAXY. NO SHIP LIKE IT HAS EVER BEEN"},
    {130, 9, "FOUND.  ACCORDING TO CELESTIAL ARCHEOLOGISTS DURALG SHIPS WERE EQUIPPED"},
    {160, 9, "WITH WEAPONS OF INCREDIBLE POWER. THIS SHIP SHOULD NOT GET INTO THE WRONG "},
    {190, 9, "HANDS. THE SHIP WENT OFF OUR SCOPES DUE TO AN ION STORM. FIND THE SHIP, "},
    {220, 9, "ENTER IT AT ALL COSTS AND FIND ALL USEFUL INFORMATION. RETURN IT TO THE STAR"},
    {250, 9, "LEAGUE. PRELIMARY REPORTS INDICATE NUMEROUS OTHER SHIPS ENTERING GALAXY TO"},
    {280, 9, "FIND THE SHIP.  MANY ARE CONSIDERED HOSTILE, USE ALL AVAILABLE FORCE. "},
    {320, 2, "STAR BASES THAT WILL REPAIR AND REFUEL YOUR SHIP IN THE JASMINE "},
    {340, 2, "GALAXY ARE LOCATED ON THE GALACTIC MAP BY THE RED SHAPE. "},
    {360, 2, "STAR BASES MAY FIND WAYS TO OPTIMIZE YOUR SHIP AND GIVE YOU INFORMATION"},
    {380, 2, "ON HOW TO SUCCEED IN YOUR MISSION."},
    {425, 9, "GOOD LUCK WITH THE MISSION. THE UNIVERSE MAY DEPEND ON YOUR SUCCESS."},
    {455, 4, "END TRANSMISSION..."},
};

}  // namespace

// Shows four screens in turn, each held until waitForKey returns.
void Game::showIntroduction() {
    auto& g = gfx();

    // Title. The generator is not seeded yet, so the burst is the same at every launch.
    g.displayOff();
    // showPicture takes no argument: the name has to be in the state before the call, as with
    // soundFileName and playMusic.
    state.pictureName = "title.pcx";
    showPicture();
    for (int i = 0; i < 200; ++i) {
        // Three separate statements fix the order of the draws. Inside the call's argument list
        // C++ would leave that order open, and the burst could differ between compilers.
        const int16_t a = int16_t(random_.real() * 640);
        const int16_t b = int16_t(random_.real() * 300);
        const int16_t c = int16_t(random_.real() * 8);
        // Draws of 0.5, 0.5 and 0.5 give colour 132 and a line between (320, 340) and (320, 350).
        // Adding 200 keeps the lines below the starts of the two text rows at 140 and 175.
        g.drawLine(1, int16_t(128 + c), 320, 340, a, int16_t(b + 200));
    }
    drawText(9, 0, "PART I: MORVANTH", 208, 140);
    drawText(9, 0, kCreditLine, 143, 175);
    if (state.soundMode >= 1) {
        state.soundFileName = "theme.mdi";
        playMusic();
    }
    // The title was built with the display off, so it appears whole. This must come before the
    // wait, or the player would face a dark screen.
    g.displayOn();
    waitForKey();

    // Instructions, over the title.
    g.fillBox(1, 0, 100, 290, 565, 430);
    // Same corners as the fill, so the frame has to come second or the fill would cover it.
    g.drawBox(1, 1, 100, 290, 565, 430);
    for (const Line& line : kInstructionTable) drawText(line.colour, 0, line.text, 115, line.y);
    waitForKey();
    wipeScreen();
    g.setGraphicsMode();

    // Briefing, in the default palette's colours.
    for (const Line& line : kBriefingTable) drawText(line.colour, 0, line.text, 5, line.y);
    waitForKey();
    wipeScreen();
    // Not tied to soundMode: the title's theme may still be playing, and it ends here before the
    // next piece starts.
    stopMusic();
    if (state.soundMode >= 1) {
        state.soundFileName = "hail.mdi";
        playMusic();
    }

    // The galactic date.
    drawText(15, 0, "  JASMINE GALAXY  GALACTIC DATE 42153.44", 153, 220);
    waitForKey();
    g.setGraphicsMode();
}

}  // namespace space4
