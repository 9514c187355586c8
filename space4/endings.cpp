// Every way of losing: the ship lost in combat (rescue, captivity or death), the fuel and food
// running out, and the question whether to play again.
#include <algorithm>
#include <array>
#include <iterator>

#include "space4/Game.h"

namespace space4 {

namespace {

constexpr int16_t kBlack = 0;
constexpr int16_t kEndingX = 10;
constexpr int16_t kEndingLines[] = {220, 240, 260, 280, 300};

// The evacuation question gives up after this many passes, counted from 1.
constexpr int16_t kEvacuationPatienceCount = 25000;

constexpr const char* kPlayAgainQuestion = "WOULD YOU LIKE TO EXPLORE THE FRONTIER AGAIN?  (Y/N)";

// Outcome 1 of the evacuation; outcomes 2 and 3 give the second text.
constexpr const char* RescueTextTable[] = {
    "THE SCREAMS OF TERROR OF PEOPLE DESPARATE TO SAVE THEMSELVES",
    "FILLS YOUR EARS AS THE SHIP FALLS APART BEFORE YOU. YOU HELP OTHERS ",
    "TO THE ESCAPE PODS.  THE SHIP SCATTERS INTO SPACE AS YOU LAUNCH",
    "THE POD TO A NEARBY PLANET. AFTER LANDING, YOU AND THE CREW BARELY SURVIVE",
    "OFF THE FOREIGN FLORA AND FAUNA UNTIL MONTHS LATER A RESCUE CREW SAVES EVERYONE.",
};
constexpr const char* CaptivityTextTable[] = {
    "YOU RUSH TO THE ESCAPE PODS, THE SOUND OF THE ",
    "SHIP BREAKING APART SURROUNDS YOU. PEOPLE RUN IN PANIC TRYING TO ",
    "SAVE THEMSELVES. YOU ENTER THE POD AND LAUNCH AWAY FROM THE SHIP THAT",
    "EXPLODES MOMENTS LATER. THE ENEMY SHIP TAKES YOU PRISONER AND YOU ",
    "AND YOUR CREW ARE ENSLAVED FOR THE REMAINDER OF YOUR LIVES ON A MINING PLANET.",
};
constexpr const char* DeathTextTable[] = {
    "WITH ONE FINAL BLAST YOU HERE A DEAFENING NOISE. THE SHIP",
    "COLLAPSES AND BUCKLES AROUND YOU. AND FOR AN INSTANT YOU SEE THE VASTNESS",
    "OF SPACE. THEN YOU AND YOUR CREW DIE WHILE THE RUINS OF YOUR SHIP SCATTER",
    "THROUGH THE INFINITE COSMOS...",
};

constexpr const char* OutOfFuelTextTable[] = {
    "YOUR SHIP RAN OUT OF FUEL.  YOU STAY ADRIFT UNTIL",
    "YOU ARE RESCUED. YOU ARE ASKED TO RESIGN IN DISGRACE.",
    "YOU SPEND THE REST OF YOUR LIFE AS A CYBER-TRANSIT DRIVER.",
};
constexpr const char* OutOfFoodTextTable[] = {
    "YOU HAVE RUN OUT OF FOOD FOR THE CREW. EVERYONE",
    "OF THE CREW EVENTUALLY DIES OF STARVATION. HOWEVER, THEY FIRST",
    "MUTINY KILLING YOU SLOWLY AND PAINFULLY. ",
};

// The endings' text colour on black. The mode setting leaves the adapter's default palette, in
// which 252 is one of the eight blacks at the top; it is made a pale blue-white so that the
// texts read. The stars (21..30, the default palette's grey ramp) keep their colours.
constexpr uint8_t kEndingTextRgb[3] = {48, 56, 63};

// The black screen of the ship-loss endings: graphics mode afresh, the text colour lit, the
// sweep of black lines.
void blackEndingScreen(Game& game) {
    game.gfx().setGraphicsMode();
    std::array<uint8_t, 768> palette;
    game.gfx().readPalette(palette, 0, 255);
    std::copy(std::begin(kEndingTextRgb), std::end(kEndingTextRgb), palette.begin() + 3 * kMessageColour);
    game.gfx().writePalette(palette, 0, 255);
    game.wipeScreen();
}

template <size_t N>
void drawEndingText(Game& game, const char* const (&lines)[N]) {
    for (size_t i = 0; i < N; ++i) game.drawText(kMessageColour, kBlack, lines[i], kEndingX, kEndingLines[i]);
}

template <size_t N>
void drawPanelEndingText(Game& game, const char* const (&lines)[N]) {
    const int16_t ys[] = {kLine1, kLine2, kLine3};
    for (size_t i = 0; i < N; ++i) game.drawText(kMessageColour, kPanelColour, lines[i], kMessageX, ys[i]);
}

[[noreturn]] void evacuationEnding(Game& game) {
    blackEndingScreen(game);
    const int16_t outcome = game.randomInt(3, 1);
    if (outcome == 1) drawEndingText(game, RescueTextTable);
    else drawEndingText(game, CaptivityTextTable);
    // The stars land only on black, so the text stays whole.
    game.drawStarfield();
    game.playAgainPrompt();
}

[[noreturn]] void deathEnding(Game& game) {
    blackEndingScreen(game);
    drawEndingText(game, DeathTextTable);
    game.drawStarfield();
    game.waitRetrace(300);
    game.playAgainPrompt();
}

// The fuel and food endings: the ship's view with its empty bar behind the text.
template <size_t N>
[[noreturn]] void adriftEnding(Game& game, const char* const (&lines)[N]) {
    game.state.mapView = 1;
    game.showStatusScreen();
    drawPanelEndingText(game, lines);
    game.drawText(kMessageColour, kBlack, kPlayAgainQuestion, kMessageX, 415);
    game.playAgainPrompt(true);
}

}  // namespace

void Game::shipLost() {
    clearMessageArea();
    drawText(kMessageColour, kPanelColour, "WARNING! SHIP DESTRUCTION IMMINENT! ALL SYSTEMS OFFLINE!",
             kMessageX, kLine1);
    drawText(kMessageColour, kPanelColour,
             "SIR! WE'VE LOST! WE MUST ABANDON SHIP! SOUND THE EVACUATION ORDER!", kMessageX, kLine2);
    drawText(kMessageColour, kPanelColour, "EVACUATE SHIP?  (Y/N)", kMessageX, kLine3);
    state.keyPollCount = 1;
    flushKeys();
    waitRetrace(10);
    // The captain who does not answer goes down with the ship.
    for (;;) {
        readKey();
        state.keyPollCount = int16_t(state.keyPollCount + 1);
        if (state.keyPollCount == kEvacuationPatienceCount) deathEnding(*this);
        const std::string& key = state.lastKey;
        if (key == "Y" || key == "y") evacuationEnding(*this);
        if (key == "N" || key == "n") deathEnding(*this);
    }
}

void Game::outOfFuelEnding() { adriftEnding(*this, OutOfFuelTextTable); }

void Game::outOfFoodEnding() { adriftEnding(*this, OutOfFoodTextTable); }

void Game::playAgainPrompt(bool fromStep2) {
    if (!fromStep2) drawText(kMessageColour, kBlack, kPlayAgainQuestion, kEndingX, 350);
    // No flush: a Y or N typed during the ending's texts answers at once.
    for (;;) {
        readKey();
        const std::string& key = state.lastKey;
        if (key == "Y" || key == "y") throw PlayAgain{};
        if (key == "N" || key == "n") {
            gfx().setTextMode();
            soundShutdown();
            throw ProgramEnd{0, "lose"};
        }
    }
}

}  // namespace space4
