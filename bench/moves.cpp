// Moves per second of the headless host: the ship flies back and forth over the galactic map,
// answering whatever it meets, until the move update has run N times. Prints the wall time for
// several N, to show how it grows. The target: 10,000 moves in at most 0.5 s.
#include <chrono>
#include <cstdio>

#include "../tests/harness/TempFolder.h"
#include "platform/host/Typist.h"
#include "platform/pc/Pc.h"
#include "space4/Game.h"

namespace {

struct Done {};

// Counts move updates: each one draws the coordinate read-out once.
class MoveCounter final : public platform::Trace {
public:
    explicit MoveCounter(long limit) : limit_(limit) {}
    void text(int x, int y, int, int, std::string_view s) override {
        last_ = std::string(s);
        if (x == 256 && y == 460 && s.rfind("X:", 0) == 0 && ++moves_ >= limit_) throw Done{};
    }
    const std::string& lastText() const { return last_; }
    long moves() const { return moves_; }

private:
    long limit_, moves_ = 0;
    std::string last_;
};

// Chooses each key from what the screen last said.
class Pilot {
public:
    Pilot(const MoveCounter& trace, const space4::GameState*& state) : trace_(trace), state_(state) {}
    std::string next() {
        const std::string& shown = trace_.lastText();
        auto says = [&](const char* t) { return shown.find(t) != std::string::npos; };
        if (says("(H)AIL")) return state_->enemySpeed < state_->speed ? "e" : "a";
        if (says("(L)ASERS")) return "e";
        if (says("A-@  B-&")) return "b";
        if (says("(Y/N)")) return "y";
        // Across the map and back: 500 pixels each way.
        if (++leg_ > 500) leg_ = 0, right_ = !right_;
        return std::string{'\0', char(right_ ? 77 : 75)};
    }

private:
    const MoveCounter& trace_;
    const space4::GameState*& state_;
    int leg_ = 0;
    bool right_ = true;
};

double secondsFor(long moves) {
    platform::VirtualClock clock;
    MoveCounter trace(moves);
    const space4::GameState* state = nullptr;
    Pilot pilot(trace, state);
    platform::PilotConsole console;
    console.decide = [&] { return pilot.next(); };
    platform::PcConfig config;
    config.dataDir = SPACE4_DATA_DIR_FOR_TESTS;
    config.driveC = testing_support::freshFolder("bench-moves");
    config.soundHardware = false;
    platform::Pc pc(clock, console, trace, config);
    space4::Game game(pc, {1});
    state = &game.state;
    const auto start = std::chrono::steady_clock::now();
    try {
        game.run();
    } catch (const Done&) {}
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    std::fclose(stderr);  // the game's warnings are not the subject here
    bool ok = true;
    for (long n : {1000L, 3000L, 10000L, 30000L}) {
        const double s = secondsFor(n);
        std::printf("%6ld moves: %.3f s wall, %.1f us a move\n", n, s, 1e6 * s / double(n));
        if (n == 10000) ok = s <= 0.5;
    }
    std::printf("target: 10,000 moves in at most 0.5 s: %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
