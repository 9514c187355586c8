// The six star bases: repairs, fuel and food, the weapons put back to standard, and now and then
// one offer. Every base is the same episode; none remembers an earlier visit.
#include <iterator>

#include "space4/Game.h"

namespace space4 {

namespace {

struct StarBaseOffer {
    const char* message;
    void (*apply)(GameState&);
};

// Indexed by the visit's roll of 1..50; rolls 9 to 50 make no offer. The two hints give
// positions as the coordinate read-out shows them (map position + 500).
constexpr StarBaseOffer StarBaseOfferTable[] = {
    {"NEW TECHNOLOGY HAS OPTIMIZED YOUR LASERS.",
     [](GameState& s) { s.laserPower = int16_t(s.laserPower + 2); }},
    {"WE HAVE UPGRADED YOUR TORPEDOS FOR MAXIMUM POWER.", [](GameState& s) { s.torpedoPower = 45; }},
    {"NEW IMPROVEMENTS HAVE BEEN MADE IN SHIELDS. YOUR SHIELDS ARE MAXIMIZED.",
     [](GameState& s) { s.shieldUpgrade = 1; }},
    {"WE HAVE GIVEN YOUR SHIP EXPERIMENTAL FUEL, YOU CAN MAKE A LONGER TRIP.",
     [](GameState& s) { s.fuel = 5000; }},
    {"ONE OF OUR DISTANCE PROBES PICKED UP THE DURALG SHIP AT X:588 Y:814", [](GameState&) {}},
    {"OUR EXPLORATION CREWS HAVE FOUND A LOST DURALG PLANET AT X:755 Y:688", [](GameState&) {}},
    {"A NEW SUPPLEMENT HAS BEEN MADE MAKING FOOD SMALLER AND MORE NOURISHING.",
     [](GameState& s) { s.food = 9000; }},
    {"YOUR STAR DRIVE HAS BEEN OPTIMIZED SPEED HAS BEEN INCREASED.",
     [](GameState& s) { s.speed = int16_t(s.speed + 3); }},
};
constexpr int16_t kOfferRolls = 50;

void drawBaseText(Game& game, const char* text, int16_t y) {
    game.drawText(kMessageColour, kPanelColour, text, kMessageX, y);
}

// Weakened weapons go back to standard. The torpedos are looked at only when the lasers were
// weakened too, so a spy's work survives a visit while the lasers are at 10 or better.
void restoreWeapons(GameState& s) {
    if (s.laserPower < 10) {
        s.laserPower = 10;
        if (s.torpedoPower < 35) s.torpedoPower = 35;
    }
}

}  // namespace

void Game::visitStarBase() {
    clearMessageArea();
    if (state.mapView == 0) showStatusScreen();
    state.pictureName = "base.pcx";
    showPicture();

    drawBaseText(*this, "WELCOME TO THE STARBASE. YOU AND YOUR CREW CAN ", kLine1);
    drawBaseText(*this, "RELAX WHILE WE MAKE THE NECESSARY REPAIRS AND REPLENISH", kLine2);
    drawBaseText(*this, "YOUR FOOD, FUEL, AND ENERGY.", kLine3);
    // Set, not topped up: experimental fuel and the food supplement are used up here.
    state.food = 1000;
    state.hull = 200;
    state.fuel = 1000;
    waitForKey();
    clearMessageArea();

    // Each text covers the one before; the trailing blanks wipe its longer tail.
    drawBaseText(*this, "REPAIRING SHIP...    ", kLine1);
    waitRetrace(70);
    drawBaseText(*this, "REFUELING...     ", kLine1);
    waitRetrace(70);
    drawBaseText(*this, "RESUPPLYING...     ", kLine1);
    waitRetrace(70);

    clearMessageArea();
    drawBaseText(*this, "DONE. YOU ARE FREE TO CONTINUE YOUR MISSION.", kLine1);
    waitForKey();

    const int16_t offerRoll = randomInt(kOfferRolls, 1);
    restoreWeapons(state);
    clearMessageArea();
    if (offerRoll >= 1 && offerRoll <= int16_t(std::size(StarBaseOfferTable))) {
        const StarBaseOffer& offer = StarBaseOfferTable[offerRoll - 1];
        drawBaseText(*this, offer.message, kLine1);
        offer.apply(state);
        waitForKey();
    }
    clearMessageArea();
    showSpaceView();
}

}  // namespace space4
