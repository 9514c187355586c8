// The load, save and quit prompts of the navigation loop.
#include "space4/Game.h"

namespace space4 {

namespace {

enum class PromptAnswer { Yes, No };

// The frame the three prompts share: the ship's view, the question, a Y or N. Every other key,
// the extended ones included, is read and ignored; there is no time limit.
PromptAnswer askYesNo(Game& game, const char* question) {
    GameState& s = game.state;
    if (s.mapView == 0) {
        s.mapView = 1;
        game.showStatusScreen();
    }
    game.clearMessageArea();
    game.drawText(kMessageColour, kPanelColour, question, kMessageX, kLine1);
    for (;;) {
        game.readKey();
        if (s.lastKey == "Y" || s.lastKey == "y") return PromptAnswer::Yes;
        if (s.lastKey == "N" || s.lastKey == "n") return PromptAnswer::No;
    }
}

void backToNavigation(Game& game) {
    game.clearMessageArea();
    game.showSpaceView();
}

}  // namespace

void Game::loadGamePrompt() {
    // A fallback that made the directories may ask the question once more.
    for (;;) {
        if (askYesNo(*this, "LOAD GAME (Y/N)") == PromptAnswer::No) return backToNavigation(*this);
        if (loadGame()) return;
    }
}

void Game::saveGamePrompt() {
    for (;;) {
        if (askYesNo(*this, "SAVE GAME (Y/N)") == PromptAnswer::No) return backToNavigation(*this);
        if (saveGame()) return;
    }
}

void Game::quitGamePrompt() {
    if (askYesNo(*this, "QUIT GAME (Y/N)") == PromptAnswer::No) return backToNavigation(*this);
    quitAction();
}

void Game::quitAction() {
    gfx().setTextMode();
    soundShutdown();
    throw ProgramEnd{0, "quit"};
}

}  // namespace space4
