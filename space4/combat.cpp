// The fight: the combat menu and its four orders, the enemy's volley and the victory.
#include "space4/Game.h"

namespace space4 {

namespace {

// Lasers and torpedos are one firing procedure with these values.
struct Weapon {
    int16_t energyNeeded;
    int16_t GameState::*power;
    const char* launchText;
    const char* sound;
    const char* deflectedText;   // the enemy's shields took the shot
    const char* penetratedText;  // the enemy's hull took it
};

constexpr Weapon WeaponTable[] = {
    {2, &GameState::laserPower, "FIRING LASERS!", "laser.mdi", "LASERS DEFLECTED BY SHIELDS, SIR!",
     "LASERS PENETRATED SHIELDS, THEIR SHIP IS DAMAGED, SIR!"},
    {7, &GameState::torpedoPower, "TORPEDOS AWAY!", "torpedo.mdi", "TORPEDOS WERE DEFLECTED BY SHIELDS, SIR!",
     "THE TORPEDOS HAVE PENETRATED THE SHIELDS, THE SHIP IS DAMAGED, SIR!"},
};

// Menu passes, counted from 1 when the menu is shown: the energy trickle comes once at the
// first count, the enemy loses patience at the second.
constexpr int16_t kEnergyGainCount = 1000;
constexpr int16_t kEnemyPatienceCount = 16000;

constexpr int16_t kRechargeCost = 45;
constexpr int16_t kFullShields = 200;
constexpr int16_t kFullEnergy = 100;
constexpr int16_t kFlashLevel = 50;  // the display dims to 206/256 while the hull is hit

void say(Game& game, std::string_view text, int16_t y) {
    game.drawText(kMessageColour, kPanelColour, text, kMessageX, y);
}

void playSound(Game& game, const char* file) {
    if (game.state.soundMode <= 0) return;
    game.state.soundFileName = file;
    game.playMusic();
}

}  // namespace

EncounterStep Game::combatMenu() {
    state.evading = 0;
    clearMessageArea();
    say(*this, "THE SHIP MOVES INTO ATTACK POSITION.", kLine1);
    say(*this, "CAPTAIN, WHAT SHOULD WE DO?        ", kLine2);
    say(*this, "(L)ASERS    (P)LASMA TORPEDOS   (R)ECHARGE SHIELDS   (E)VASIVE MANEUVERS", kLine3);
    state.keyPollCount = 1;
    for (;;) {
        readKey();
        state.keyPollCount = int16_t(state.keyPollCount + 1);
        if (state.keyPollCount == kEnergyGainCount) {
            state.energy = int16_t(state.energy + 5);
            if (state.energy >= kFullEnergy) {
                state.energy = kFullEnergy;
                stopMusic();
            }
        }
        // The enemy fires before the key of this very pass is looked at: that key is lost.
        if (state.keyPollCount >= kEnemyPatienceCount) {
            state.keyPollCount = 1;
            return EncounterStep::Volley;
        }
        const std::string& key = state.lastKey;
        if (key == "L" || key == "l") return EncounterStep::Lasers;
        if (key == "P" || key == "p") return EncounterStep::Torpedos;
        if (key == "E" || key == "e") return EncounterStep::Manoeuvre;
        if (key == "R" || key == "r") return EncounterStep::Recharge;
    }
}

EncounterStep Game::fireWeapon(bool torpedos) {
    const Weapon& weapon = WeaponTable[torpedos ? 1 : 0];
    clearMessageArea();
    if (state.energy < weapon.energyNeeded) {
        say(*this, "THERE IS NOT ENOUGH ENERGY FOR WEAPONS, SIR.", kLine1);
        waitForKey();
        return EncounterStep::Volley;
    }
    say(*this, weapon.launchText, kLine1);
    playSound(*this, weapon.sound);

    // A shot that breaks through the last of the shields strikes the hull with its full damage.
    const int16_t damage = state.*weapon.power;
    if (state.enemyShields > 0) {
        state.enemyShields = int16_t(state.enemyShields - damage);
        say(*this, weapon.deflectedText, kLine1);
    }
    if (state.enemyShields <= 0) {
        state.enemyHull = int16_t(state.enemyHull - damage);
        say(*this, weapon.penetratedText, kLine1);
    }
    // The destroying shot is not paid for.
    if (state.enemyHull <= 0) return EncounterStep::Destroyed;

    state.energy = int16_t(state.energy - weapon.energyNeeded);
    drawStatusBars();
    waitForKey();
    return EncounterStep::Volley;
}

EncounterStep Game::rechargeShields() {
    clearMessageArea();
    if (state.energy < kRechargeCost) {
        say(*this, "THERE IS NOT ENOUGH ENERGY TO RECHARGE THE SHIELDS!", kLine1);
    } else {
        playSound(*this, "shield.mdi");
        state.energy = int16_t(state.energy - kRechargeCost);
        say(*this, "SHIELDS RECHARGED TO 100 PERCENT, SIR!", kLine1);
        state.shields = kFullShields;  // also after an upgrade to 300
        drawStatusBars();
    }
    waitForKey();
    return EncounterStep::CombatMenu;
}

EncounterStep Game::evasiveManoeuvres() {
    clearMessageArea();
    state.randomRoll = randomInt(12, 0);
    if (state.randomRoll > 2) {
        state.evading = 1;
        say(*this, "PREPARING TO EVADE ENEMY ATTACK, SIR!", kLine1);
        waitForKey();
        return EncounterStep::Volley;
    }
    say(*this, "WE HAVE EVADED THE SHIP, SIR!", kLine1);
    waitRetrace(5);
    waitForKey();
    state.shields = kFullShields;
    state.energy = kFullEnergy;
    clearMessageArea();
    showSpaceView();
    return EncounterStep::Over;
}

EncounterStep Game::enemyVolley() {
    clearMessageArea();
    say(*this, "THE ENEMY SHIP IS FIRING THEIR WEAPONS!", kLine1);
    playSound(*this, "alien.mdi");

    if (state.evading == 1) {
        say(*this, "EVASIVE MANEUVERS!", kLine2);
        waitRetrace(10);
        say(*this, "THEY MISSED US SIR!", kLine3);
        waitForKey();
        drawStatusBars();
        return EncounterStep::CombatMenu;
    }

    state.shields = int16_t(state.shields - state.enemyDamage);
    if (state.shields > 0) say(*this, "OUR SHIELDS HAVE WITHSTOOD THE ATTACK, SIR!", kLine2);
    if (state.shields <= 0) {
        state.hull = int16_t(state.hull - state.enemyDamage);
        say(*this, "OUR SHIELDS ARE GONE, WE ARE TAKING DAMAGE!", kLine2);
        // The hit shows as a dimming of the whole screen for a quarter of a second.
        gfx().fadePalette(state.screenPalette, 0, 255, kFlashLevel);
        waitRetrace(15);
        gfx().writePalette(state.screenPalette, 0, 255);
    }
    if (state.hull <= 70)
        say(*this, "WE ARE SUFFERING MAJOR DAMAGE, HULLS AND ENGINES ARE WARPING! ", kLine3);
    if (state.hull <= 20)
        say(*this, "ALL MAJOR SECTIONS DESTROYED, THE SHIP IS NEAR TOTAL DESTRUCTION!", kLine3);
    if (state.hull <= 0) return EncounterStep::ShipLost;

    drawStatusBars();
    waitForKey();
    return EncounterStep::CombatMenu;
}

void Game::enemyDestroyed() {
    clearMessageArea();
    if (state.soundMode > 0) {
        state.soundFileName = "explode3.voc";
        playVoice();
    }
    // The encounter keeps mapView at 1, so all three go into the view window.
    state.pictureName = "exp.pcx";
    showPicture();
    waitRetrace(25);
    state.pictureName = "exp2.pcx";
    showPicture();
    waitRetrace(55);
    state.pictureName = "space.pcx";
    showPicture();
    state.shields = kFullShields;
    state.energy = kFullEnergy;
    say(*this, "SIR! THE SHIP HAS BEEN DESTROYED! WE HAVE WON!", kLine1);
    waitForKey();
    clearMessageArea();
    showSpaceView();
}

}  // namespace space4
