// Meeting an alien ship: the race drawn, the prompt, hailing and evasion, and the step loop that
// carries the whole encounter through to its end.
#include "space4/Game.h"

namespace space4 {

namespace {

struct Race {
    const char* name;
    const char* picture;
    int16_t shields, hull, damage, speed;
};

// The race number is the row's position, 1 to 7.
constexpr Race RaceTable[] = {
    {"TURICLIAN", "ship1.pcx", 50, 100, 10, 3},   {"ZORBAIN", "ship2.pcx", 150, 200, 25, 1},
    {"Q'WERM", "ship3.pcx", 30, 60, 55, 6},       {"XILM HAGA", "ship4.pcx", 80, 40, 15, 4},
    {"ZOPLA UY HIA", "ship5.pcx", 70, 50, 10, 5}, {"MIMMIMIAM", "ship6.pcx", 20, 120, 8, 2},
    {"KZAYALIAN", "ship7.pcx", 60, 110, 12, 1},
};

struct HailReply {
    const char* lines[3];
};

// What an alien ship says when it answers; the reply number is the row's position, 1 to 8.
// Reply 4 gives the way to the Duralg colony planet and reply 7 the symbol Tala's priests ask for.
constexpr HailReply HailReplyTable[] = {
    {{"'WE BOTH HAVE LITTLE TIME TO FIGHT. THERE ARE OTHERS", "AS WE SPEAK WHO ARE CLOSER TO OUR MISSION.",
      "LET US BID FAREWELL UNTIL A LATER TIME.'"}},
    {{"'WE FEAR YOU NOT ENEMY. BUT WE HAVE MORE PRESSING", "MATTERS WHICH YOU ARE WELL AWARE. WE MAY ",
      "MEET AGAIN SOON FOR COMBAT AGAIN.'"}},
    {{"'WE WISH TO AVOID CONFLICT. WE ARE SORRY FOR THIS CONFRONTATION",
      "WE ARE ON A MISSION OF UTMOST IMPORTANCE.", "WE WISH YOU AND YOUR CREW THE BEST.'"}},
    {{"'WE CAN BOTH BENEFIT BY SHARING INFORMATION. TOGETHER WE CAN ",
      "ATTAIN THE ULTIMATE WEAPON. THE LOCATION OF AN ANCIENT", "DURALG COLONY PLANET IS X:629 Y:579.'"}},
    {{"'YOU AND YOUR RACE WILL BOW BEFORE US AFTER WE GET", "THAT MOST AWESOME WEAPON. UNTIL THEN FOE",
      "TREMBLE IN FEAR FOR THAT DAY.'"}},
    {{"'YOU ARE TRESPASSING ON OUR NEWLY BEGOTTEN TERRITORY", "YOU WILL LEAVE THIS GALAXY OR YOU WILL BE",
      "DESTROYED. WE GIVE YOU ONE HOUR TO DO SO.'"}},
    {{"'I WILL SHARE INFORMATION WITH YOU AND YOUR CREW", "BECAUSE OUR SHIP IS DAMAGED AND WE NEED HELP.",
      "THE ANCIENT SYMBOL IS THE &.'"}},
    {{"'THERE WILL BE NO PEACE WHILE THE DURALG SHIP", "EXISTS. YOU WILL SURRENDER TO US OR YOU",
      "WILL BE DESTROYED LATER. IT IS YOUR CHOICE.'"}},
};

void say(Game& game, std::string_view text, int16_t y) {
    game.drawText(kMessageColour, kPanelColour, text, kMessageX, y);
}

// One step of the encounter: runs the routine and gives the step it hands over to.
EncounterStep dispatch(Game& game, EncounterStep step) {
    switch (step) {
    case EncounterStep::Prompt: return game.encounterPrompt();
    case EncounterStep::Hail: return game.hailShip();
    case EncounterStep::Evade: return game.evadeShip();
    case EncounterStep::CombatMenu: return game.combatMenu();
    case EncounterStep::Lasers: return game.fireWeapon(false);
    case EncounterStep::Torpedos: return game.fireWeapon(true);
    case EncounterStep::Recharge: return game.rechargeShields();
    case EncounterStep::Manoeuvre: return game.evasiveManoeuvres();
    case EncounterStep::Volley: return game.enemyVolley();
    case EncounterStep::Destroyed: game.enemyDestroyed(); return EncounterStep::Over;
    case EncounterStep::ShipLost: game.shipLost();
    case EncounterStep::Over: break;
    }
    return EncounterStep::Over;
}

}  // namespace

void Game::startEncounter() {
    if (state.mapView == 0) {
        state.mapView = 1;
        showStatusScreen();
    }
    state.energy = 100;
    state.shields = 200;
    if (state.shieldUpgrade == 1) state.shields = 300;

    state.randomRoll = randomInt(7, 1);
    const Race& race = RaceTable[state.randomRoll - 1];
    state.enemyShields = race.shields;
    state.enemyHull = race.hull;
    state.enemyDamage = race.damage;
    state.enemySpeed = race.speed;
    state.raceName = race.name;
    state.pictureName = race.picture;
    showPicture();

    // The hand-overs between prompt, hail, evasion and the fight are steps of this loop, never
    // calls into one another, so a fight of any number of turns runs in constant stack.
    EncounterStep step = EncounterStep::Prompt;
    while (step != EncounterStep::Over) {
        pollPoint();
        step = dispatch(*this, step);
    }
}

EncounterStep Game::encounterPrompt() {
    clearMessageArea();
    if (state.soundMode > 0) {
        state.soundFileName = "siren.mdi";
        playMusic();
    }
    say(*this, "WE HAVE ENCOUNTERED A " + state.raceName + " SHIP.", kLine1);
    say(*this, "SHOULD WE (H)AIL, (A)TTACK, OR (E)VADE, SIR?", kLine2);
    for (;;) {
        readKey();
        const std::string& key = state.lastKey;
        if (key == "H" || key == "h") return EncounterStep::Hail;
        if (key == "A" || key == "a") return EncounterStep::CombatMenu;
        if (key == "E" || key == "e") return EncounterStep::Evade;
    }
}

EncounterStep Game::hailShip() {
    clearMessageArea();
    state.randomRoll = randomInt(20, 1);
    if (state.soundMode > 0) {
        state.soundFileName = "hail.mdi";
        playMusic();
    }
    if (state.randomRoll >= 5) {
        clearMessageArea();
        say(*this, "THE SHIP FAILS TO HEED YOUR CALL.", kLine1);
        waitForKey();
        return EncounterStep::CombatMenu;
    }

    say(*this, "THE SHIP RESPONDS TO YOUR HAIL.", kLine1);
    waitForKey();
    state.randomRoll = randomInt(8, 1);
    // Line 1 of every reply is longer than the line it covers, so no clearing comes first.
    const HailReply& reply = HailReplyTable[state.randomRoll - 1];
    say(*this, reply.lines[0], kLine1);
    say(*this, reply.lines[1], kLine2);
    say(*this, reply.lines[2], kLine3);
    waitForKey();
    returnToSpaceView();
    return EncounterStep::Over;
}

EncounterStep Game::evadeShip() {
    clearMessageArea();
    if (state.enemySpeed < state.speed) {
        say(*this, "YOU EVADE THE SHIP.", kLine1);
        waitForKey();
        returnToSpaceView();
        return EncounterStep::Over;
    }
    say(*this, "THE SHIP IS TOO FAST TO EVADE.", kLine1);
    waitForKey();
    return EncounterStep::Prompt;
}

}  // namespace space4
