// The five planets of the quest chain: Oiglam (the blue orb), Calmelax (opened by the orb), the
// desert world, Ribia (the ring) and Tala (the priests' riddle and the parchment). No planet
// checks that the chain was followed; each runs its whole episode on every arrival.
#include <initializer_list>

#include "space4/Game.h"

namespace space4 {

namespace {

constexpr int16_t kScreenLines[] = {kLine1, kLine2, kLine3};

// The game itself stores only 0 and 1 in a quest flag, but a saved game edited by hand may hold
// anything: every value other than 0 counts as the item held (the derelict reads its two flags
// the same way).
bool held(int16_t questFlag) { return questFlag != 0; }

void drawPlanetText(Game& game, const char* text, int16_t y) {
    game.drawText(kPlanetColour, kPanelColour, text, kMessageX, y);
}

// One screen of the message area: up to three lines, from the top.
void drawScreen(Game& game, std::initializer_list<const char*> lines) {
    int line = 0;
    for (const char* text : lines) drawPlanetText(game, text, kScreenLines[line++]);
}

void arrive(Game& game, const char* picture) {
    if (game.state.mapView == 0) game.showStatusScreen();
    game.state.pictureName = picture;
    game.showPicture();
}

void nextScreen(Game& game) {
    game.waitForKey();
    game.clearMessageArea();
}

void leave(Game& game) {
    game.waitForKey();
    game.clearMessageArea();
    game.showSpaceView();
}

}  // namespace

void Game::visitOiglam() {
    arrive(*this, "PLANET1.PCX");
    drawScreen(*this, {"YOU HAVE FOUND THE PLANET OIGLAM. THE RUINS INDICATE",
                       "THIS WAS A DURALG COLONY PLANET. ON FURTHER INVESTIGATION",
                       "OF THE PLANETS SURFACE YOU FIND BURIED A SMALL BLUE ORB."});
    state.hasBlueOrb = 1;
    leave(*this);
}

void Game::visitCalmelax() {
    arrive(*this, "PLANET2.PCX");
    drawScreen(*this, {"THIS IS THE PLANET CALMELAX. SENSORS INDICATE A STRUCTURE",
                       "UNDER THE EARTH. NO OTHER RUINS ARE ON THE PLANET. ", "YOU DIG TO THE STRUCTURE."});
    nextScreen(*this);
    drawPlanetText(*this, "THERE IS A SEALED ENTRANCE TO THE UNDERGROUND STRUCTURE.", kLine1);
    if (held(state.hasBlueOrb)) {  // the orb opens it and stays with the ship
        drawPlanetText(*this, "YOUR ARCHEOLOGIST PLACES THE ORB INTO AN OPENING AND IT OPENS. ", kLine2);
        drawPlanetText(*this, "INSIDE YOUR CREW DECIPHERS THE LOCATION OF ANOTHER COLONY X:831 Y:566.",
                       kLine3);
    } else {
        drawPlanetText(*this, "YOUR CREW IS UNALBE TO GAIN ENTRANCE INSIDE.", kLine3);
    }
    leave(*this);
}

void Game::visitDesertWorld() {
    arrive(*this, "PLANET1.PCX");
    drawScreen(*this, {"YOU ARRIVE AT AN UNKNOWN DESERT WORLD. AMONGST THE SANDS",
                       "YOUR CREW DECIPHERS THAT ANOTHER SHIP CRASHED MANY AEONS AGO ON THE",
                       "PLANET RIBIA X:1022 Y:911 WHICH MIGHT HAVE A CLUE ABOUT THE DERELICT SHIP."});
    leave(*this);
}

void Game::visitRibia() {
    arrive(*this, "PLANET1.PCX");
    drawScreen(*this, {"THIS IS THE PLANET RIBIA. YOU FIND THE REMAINS OF ",
                       "A HUGE DURALG FREIGHTER THAT CRASHED THOUSANDS OF YEARS",
                       "AGO. THE LOCAL INHABITANTS, AFTER MUCH DELIBERATION,"});
    nextScreen(*this);
    drawScreen(*this, {"GIVE YOU THEIR PRIZED ORGROM RING, WHICH THEY USE TO",
                       "OPEN THE SHIP. INSIDE, HOWEVER, YOU NOTICE THAT IF THE",
                       "SHIP WERE STILL WORKING AN ENERGY FIELD PROTECTS THE INSIDE."});
    nextScreen(*this);
    drawScreen(*this, {"BY ANALYZING THE POSITION OF THE SHIP AND USING THE",
                       "INHABITANTS LOCAL STAR CHARTS YOUR CREW DETERMINES",
                       "WHERE THE SHIP CAME FROM. COORDINATES X:941 Y:734."});
    state.hasRing = 1;
    leave(*this);
}

void Game::visitTala() {
    arrive(*this, "PLANET2.PCX");
    drawScreen(*this, {"YOU HAVE REACHED THE PLANET TALA. THE HIGH PRIESTS OF THE",
                       "PLANET HAVE HEARD OF THE DURALG SHIP. THEY WILL TELL ANYONE ",
                       "WHO CAN IDENTIFY THE ANCIENT SYMBOL OF DURALG -ACCORDING "});
    nextScreen(*this);
    drawScreen(*this,
               {"TO PROPHECY- HOW TO DEACTIVE THE ENERGY SHIELD THAT YOU",
                "NEED TO ENTER. SELECT YOUR CHOICE FOR THE SYMBOL.", "A-@  B-&  C-*  D-^  E-%  F-+  G-#"});

    // One answer per visit. The key that ended the last screen is still in lastKey, so the
    // keyboard is read before the test; nothing typed ahead is thrown away.
    do {
        readKey();
    } while (state.lastKey.empty());

    clearMessageArea();
    // Only the letter of the choice counts: the "&" itself, another letter or an extended key
    // is a wrong answer, and a wrong answer takes nothing away.
    if (state.lastKey == "B" || state.lastKey == "b") {
        drawPlanetText(*this, "YOU HAVE CHOSEN CORRECTLY! THE PRIESTS GIVE YOU DETAILED ", kLine1);
        drawPlanetText(*this, "INSTRUCTIONS ON HOW TO DEACTIVE THE ENERGY FIELD ON PARCHMENT.", kLine2);
        state.hasParchment = 1;
    } else {
        drawPlanetText(*this, "YOU HAVE CHOSEN INCORRECTLY OR GUESSED AGAIN.", kLine1);
        drawPlanetText(*this, "THE PRIESTS BAN YOU FROM THE PLANET.", kLine2);
    }
    leave(*this);
}

}  // namespace space4
