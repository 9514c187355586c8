#pragma once
// The game: one GameState record and the routines that work on it. Routines take no arguments,
// as the game was written; they reach the machine only through the kits of the Pc.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "fmaccess/FmAccess.h"
#include "platform/pc/Pc.h"
#include "playmus/PlayMus.h"
#include "playvoc/PlayVoc.h"
#include "space4/GameState.h"
#include "space4/Random.h"

namespace space4 {

// Unwinds every pending routine: the play-again answer "Y" starts the program over.
struct PlayAgain {};
// Unwinds to main: the program ends (quit, win, or a defeat answered "N").
struct ProgramEnd {
    int status = 0;
    std::string reason;  // "quit", "win", "lose"
};

// Where an encounter goes next. The episodes of an encounter hand over to one another by
// returning the next step to startEncounter's loop, so a fight of any length uses constant stack.
enum class EncounterStep : uint8_t {
    Prompt,      // encounterPrompt
    Hail,        // hailShip
    Evade,       // evadeShip
    CombatMenu,  // combatMenu
    Lasers,      // firing, with the lasers' values
    Torpedos,    // firing, with the torpedos' values
    Recharge,    // rechargeShields
    Manoeuvre,   // evasiveManoeuvres
    Volley,      // enemyVolley
    Destroyed,   // enemyDestroyed
    ShipLost,    // shipLost
    Over,        // the encounter is over: back to navigation
};

// A data file the game cannot run without is unusable: main reports it and exits non-zero.
struct FatalError {
    std::string message;
};

struct GameOptions {
    std::optional<uint32_t> seed;  // instead of the time of day at each new game
};

class Game {
public:
    Game(platform::Pc& pc, GameOptions options = {});
    ~Game();

    // Runs the program: startUp, and again after each play again, until it ends. Gives the exit
    // status. platform::EndOfRun from the host passes through.
    int run();

    GameState state;

    // --- start-up and navigation ---
    void startUp();
    void showIntroduction();
    void navigationLoop();
    void moveUpdate();
    void restoreMarkerBackground();

    // --- screens ---
    void showPicture();
    void cycleViewPalette();
    void showStatusScreen();
    void showSpaceView();
    void returnToSpaceView();
    void clearMessageArea();
    void flushKeys();
    void waitForKey();
    void drawStatusBars();
    void drawStatusLabels();
    void drawStarfield();
    void wipeScreen();

    // --- saved game and prompts ---
    void loadGamePrompt();
    void saveGamePrompt();
    void quitGamePrompt();
    bool loadGame();  // false: the prompt is to be shown again (directories made)
    bool saveGame();
    bool makeSaveDirectories();  // true: run the action again; false: show the prompt again
    [[noreturn]] void quitAction();

    // --- encounters and combat ---
    void startEncounter();
    EncounterStep encounterPrompt();
    EncounterStep hailShip();
    EncounterStep evadeShip();
    EncounterStep combatMenu();
    EncounterStep fireWeapon(bool torpedos);
    EncounterStep rechargeShields();
    EncounterStep evasiveManoeuvres();
    EncounterStep enemyVolley();
    void enemyDestroyed();
    [[noreturn]] void shipLost();
    [[noreturn]] void outOfFuelEnding();
    [[noreturn]] void outOfFoodEnding();
    [[noreturn]] void playAgainPrompt(bool fromStep2 = false);

    // --- the world ---
    void runSpaceEvent();
    void visitStarBase();
    void visitOiglam();
    void visitCalmelax();
    void visitDesertWorld();
    void visitRibia();
    void visitTala();
    void visitDerelict();
    [[noreturn]] void winGame();

    // --- sound ---
    void detectSound();  // start-up steps 2 to 4
    void playMusic();
    void playVoice();
    void stopMusic();
    void soundShutdown();

    // --- the machine as the routines use it ---
    void pollPoint();
    void readKey();               // the keyboard read without waiting, into lastKey
    void waitRetrace(int16_t n);  // n retraces, with a poll point after each
    void drawText(int16_t fg, int16_t bg, std::string_view text, int16_t x, int16_t y);
    int16_t randomInt(int16_t n, int16_t offset);  // integer part of random real * n + offset
    Random& random() { return random_; }

    platform::Pc& pc() { return pc_; }
    platform::Graphics& gfx() { return pc_.graphics; }
    platform::Dos& dos() { return pc_.dos; }
    fmaccess::FmAccess& fm() { return fm_; }
    playmus::PlayMus& music() { return music_; }
    playvoc::PlayVoc& voice() { return voice_; }

private:
    // A tune or sound ("tune", "sound") of soundFileName that cannot be played: said once per
    // file, as a picture that cannot be shown is, and the game plays on without it.
    void soundNotPlayed(const char* kind, const std::string& why);

    platform::Pc& pc_;
    GameOptions options_;
    Random random_;
    fmaccess::FmAccess fm_;
    playmus::PlayMus music_;
    playvoc::PlayVoc voice_;
    std::set<std::string> unplayable_;  // sound files said to be unplayable, in lower case
};

// The message area's three lines and the texts' left edge.
constexpr int16_t kMessageX = 25;
constexpr int16_t kLine1 = 355, kLine2 = 375, kLine3 = 395;
constexpr int16_t kPanelColour = 240, kMessageColour = 252, kPlanetColour = 250, kLabelColour = 246;

}  // namespace space4
