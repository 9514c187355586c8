// Random space events: the mishaps (and the one stroke of luck) that befall the ship in flight,
// one move in a hundred.
#include "space4/Game.h"

namespace space4 {

namespace {

struct SpaceEvent {
    const char* message;
    void (*apply)(GameState&);
};

// Plain 16-bit arithmetic, no floor and no ceiling: several weapons accidents take the torpedos
// below zero, and an energy leech can leave the fuel negative for the next move to notice.
constexpr SpaceEvent SpaceEventTable[] = {
    {"WE HAVE HIT AN UNCHARTED ASTEROID FIELD.  THERE IS DAMAGE TO THE SHIP.",
     [](GameState& s) { s.hull = int16_t(s.hull - 5); }},
    {"WE ARE IN AN ELECTRICAL STORM, OUR LASERS HAVE SHORTED OUT!", [](GameState& s) { s.laserPower = 3; }},
    {"AN ENERGY LEECH HAS GOT US. IT TOOK SOME OF OUR FUEL, SIR!",
     [](GameState& s) { s.fuel = int16_t(s.fuel - 20); }},
    {"UNSEEN WORMHOLE! WE MUST RE-MANEUVER, FUEL HAS BEEN LOST.",
     [](GameState& s) { s.fuel = int16_t(s.fuel - 30); }},
    {"A SPY SNUCK ABOARD AND HAS RENDERED OUR PLASMA TORPEDOS USELESS.",
     [](GameState& s) { s.torpedoPower = 3; }},
    {"A REACTOR HAS EXPLODED SIR, 3 INJURED.  FUEL WAS LOST!",
     [](GameState& s) { s.fuel = int16_t(s.fuel - 10); }},
    {"SIR, ENGINEER YORKA HAS FOUND A WAY TO OPTIMIZE LASERS.",
     [](GameState& s) { s.laserPower = int16_t(s.laserPower + 3); }},
    {"ACCIDENT IN WEAPONS CONTROL, THE TORPEDO WEAPON IS DAMAGED.",
     [](GameState& s) { s.torpedoPower = int16_t(s.torpedoPower - 5); }},
    {"A SOLAR FLARE CAUGHT US OFF GUARD, WEAPONS ARE PERMANENTLY DAMAGED!",
     [](GameState& s) {
         s.laserPower = 1;
         s.torpedoPower = 1;
     }},
};

}  // namespace

void Game::runSpaceEvent() {
    if (state.mapView == 0) {
        state.mapView = 1;
        showStatusScreen();
    }
    clearMessageArea();
    state.randomRoll = randomInt(9, 1);  // 1..9, each as likely
    const SpaceEvent& event = SpaceEventTable[state.randomRoll - 1];
    drawText(kMessageColour, kPanelColour, event.message, kMessageX, kLine1);
    event.apply(state);
    drawStatusBars();  // hull and fuel show at once; the weapons have no bar
    waitRetrace(100);
    waitForKey();  // throws away what was typed during the pause
    clearMessageArea();
    showSpaceView();
}

}  // namespace space4
