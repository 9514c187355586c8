#include "space4/Game.h"

#include <memory>

namespace space4 {

Game::Game(platform::Pc& pc, GameOptions options)
    : pc_(pc),
      options_(options),
      fm_(pc.fmMusic),
      music_(fm_, pc.timeTrap),
      voice_(pc.sbVoc, pc.dos.memory()) {
    // Every wait of the game polls between the machine's events: a timer tick's music is played
    // at the tick, not when the wait is over.
    pc_.machine.setIdleCheck([this] { pollPoint(); });
}

Game::~Game() { pc_.machine.setIdleCheck(nullptr); }

int Game::run() {
    for (;;) {
        try {
            startUp();  // never returns
        } catch (const PlayAgain&) {
            // Every value of the game goes back to its state at program start; only the random
            // generator runs on, so the next title burst differs. The keyboard buffer is the
            // machine's, not the program's: keys typed ahead of the answer reach the new title.
            // The fresh record is made on the heap: it is kilobytes, too many for a small stack.
            state = std::move(*std::make_unique<GameState>());
            pc_.dos.releaseAll();
        } catch (const ProgramEnd& end) {
            pc_.trace.end(end.reason);
            return end.status;
        }
    }
}

void Game::pollPoint() { music_.pollPoint(); }

void Game::readKey() {
    pollPoint();
    state.lastKey = pc_.dos.readKey();
}

void Game::waitRetrace(int16_t n) {
    for (int16_t i = 0; i < n; ++i) {
        pc_.graphics.waitRetrace(1);
        pollPoint();
    }
}

void Game::drawText(int16_t fg, int16_t bg, std::string_view text, int16_t x, int16_t y) {
    pc_.graphics.drawText(1, fg, bg, text, x, y);
}

int16_t Game::randomInt(int16_t n, int16_t offset) { return int16_t(int(random_.real() * n + offset)); }

}  // namespace space4
