// A whole game won, from launch to the closing text. An autopilot plays it in-process: it looks
// at the game's state and at what was last written on screen, and types the next key the way
// the headless typist would (only into a keyboard the game has been reading and finding empty
// for a retrace). The keys it typed form a key script; the program itself is then run headless
// with that script and the same seed, and must win the same way.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "../harness/GameHarness.h"
#include "../harness/Program.h"
#include "platform/host/Typist.h"

namespace {

namespace fs = std::filesystem;
using platform::Nanos;
using space4::GameState;

constexpr uint32_t kSeed = 1;
constexpr size_t kMostKeys = 20000;  // a game that takes longer has lost its way

struct Place {
    int16_t x, y;
};
// The quest in order: Oiglam, Calmelax, the desert world, Ribia, Tala, the derelict.
constexpr Place kQuestPlaces[] = {{123, 79}, {255, 188}, {331, 66}, {522, 411}, {441, 234}, {88, 314}};
constexpr Place kStarBases[] = {{221, 110}, {87, 55}, {332, 225}, {520, 307}, {610, 140}, {44, 140}};

int distance(Place a, Place b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

const std::string kLeft{'\0', 75}, kRight{'\0', 77}, kUp{'\0', 72}, kDown{'\0', 80};

// Decides every key of the game.
class Autopilot {
public:
    std::string nextKey(const GameState& s, const std::vector<std::string>& trace) {
        const std::string shown = lastText(trace);
        if (contains(shown, "SHOULD WE (H)AIL, (A)TTACK, OR (E)VADE, SIR?"))
            return s.enemySpeed < s.speed ? "e" : "a";
        // Evasive manoeuvres are never hit: the volley misses, or the ship gets away.
        if (contains(shown, "(L)ASERS    (P)LASMA TORPEDOS")) return "e";
        if (contains(shown, "A-@  B-&  C-*  D-^  E-%  F-+  G-#")) return "b";
        if (contains(shown, "EVACUATE SHIP?") || contains(shown, "EXPLORE THE FRONTIER AGAIN"))
            throw std::runtime_error("the autopilot lost the game: " + shown);
        return steer(s);  // the navigation loop, or a wait that any key ends
    }

private:
    static bool contains(const std::string& line, const char* text) {
        return line.find(text) != std::string::npos;
    }
    static std::string lastText(const std::vector<std::string>& trace) {
        for (auto it = trace.rbegin(); it != trace.rend(); ++it)
            if (it->rfind("text ", 0) == 0) return *it;
        return {};
    }

    std::string steer(const GameState& s) {
        const Place ship{s.shipX, s.shipY};
        while (next_ < std::size(kQuestPlaces) && distance(ship, kQuestPlaces[next_]) == 0) ++next_;
        if (next_ >= std::size(kQuestPlaces)) return " ";  // the derelict's own waits
        const Place goal = kQuestPlaces[next_];
        const bool last = next_ + 1 == std::size(kQuestPlaces);
        // Fuel and food for the leg and for the way on to a base afterwards, with room for the
        // fuel that space events take.
        const int need = distance(ship, goal) + (last ? 0 : distance(goal, nearestBase(goal))) + 100;
        Place target = goal;
        if (std::min(s.fuel, s.food) < need) {
            target = kStarBases[0];
            for (Place b : kStarBases)
                if (distance(ship, b) + distance(b, goal) < distance(ship, target) + distance(target, goal))
                    target = b;
        }
        if (ship.x != target.x) return ship.x < target.x ? kRight : kLeft;
        return ship.y < target.y ? kDown : kUp;
    }
    static Place nearestBase(Place p) {
        Place best = kStarBases[0];
        for (Place b : kStarBases)
            if (distance(p, b) < distance(p, best)) best = b;
        return best;
    }

    size_t next_ = 0;
};

// "a <right> <right> <right>" becomes "a <right*3>".
std::string asScript(const std::vector<std::string>& keys) {
    std::string out;
    size_t tokens = 0;
    for (size_t i = 0; i < keys.size();) {
        size_t j = i;
        while (j < keys.size() && keys[j] == keys[i]) ++j;
        const size_t n = j - i;
        std::string name = keys[i];
        if (name.front() != '<') name = "<" + name + ">";
        out += n == 1 ? keys[i] : name.substr(0, name.size() - 1) + "*" + std::to_string(n) + ">";
        out += ++tokens % 16 == 0 ? "\n" : " ";
        i = j;
    }
    return out;
}

const std::vector<std::string> kClosingText = {
    "text 5 30 9 0 \"YOUR MISSION IS COMPLETE. A SUPERPOWERFUL WEAPON OF MASS DESTRUCTION WAS \"",
    "text 5 60 9 0 \"FOUND AND IS CAREFULLY BEING ANALYZED BY STAR LEAGUE SCIENTISTS WITH \"",
    "text 5 90 9 0 \"AWAY FROM THOSE WHO WOULD DO EVIL WITH IT.  YOU ARE GIVEN THE HIGHEST \"",
    "text 5 120 9 0 \"AWARD BY THE STAR LEAGUE AND ARE DECORATED IN FRONT OF THE UNIVERSE.\"",
    "text 5 150 9 0 \"YOU ARE THEN GIVEN A PASS TO PLANET YUMILA, THE PLANET OF INFINITE DELIGHTS\"",
    "text 5 180 9 0 \"FOR MUCH NEEDED REST AND RELAXATION...\"",
};

// The trace of a won game: every quest place reached in order, the closing text, the end.
void expectWon(const std::vector<std::string>& trace) {
    auto at = [&](const std::string& prefix, long from) {
        for (size_t i = size_t(from); i < trace.size(); ++i)
            if (trace[i].rfind(prefix, 0) == 0) return long(i);
        return -1L;
    };
    long i = 0;
    for (const char* step : {"text 25 355 250 240 \"YOU HAVE FOUND THE PLANET OIGLAM.",
                             "text 25 375 250 240 \"YOUR ARCHEOLOGIST PLACES THE ORB",
                             "text 25 355 250 240 \"YOU ARRIVE AT AN UNKNOWN DESERT WORLD.",
                             "text 25 355 250 240 \"THIS IS THE PLANET RIBIA.",
                             "text 25 355 250 240 \"YOU HAVE CHOSEN CORRECTLY!",
                             "text 25 355 250 240 \"USING THE PARCHMENT YOUR CREW DEACTIVES THE FIELD"}) {
        i = at(step, i);
        ASSERT_GE(i, 0) << "never reached: " << step;
    }
    ASSERT_GE(trace.size(), kClosingText.size() + 2);
    const long closing = at(kClosingText[0], i);
    ASSERT_GE(closing, 0);
    for (size_t k = 0; k < kClosingText.size(); ++k) EXPECT_EQ(trace[size_t(closing) + k], kClosingText[k]);
    const long textMode = at("mode text", closing);
    EXPECT_GT(textMode, closing);
    EXPECT_EQ(trace.back(), "end win");
}

TEST(WinningGame, AnAutopilotWinsAndTheProgramWinsWithItsKeys) {
    // --- in-process, deciding each key ---
    std::vector<std::string> trace;
    platform::TraceWriter writer;
    writer.recordInto(&trace);
    platform::PilotConsole console;
    std::vector<std::string> typed;  // as key-script tokens
    platform::VirtualClock clock;
    const fs::path folder = testing_support::freshFolder("wingame");
    platform::PcConfig config;
    config.dataDir = SPACE4_DATA_DIR_FOR_TESTS;
    config.driveC = folder / "c-inprocess";
    platform::Pc pc(clock, console, writer, config);
    space4::Game game(pc, space4::GameOptions{kSeed});
    Autopilot pilot;
    console.decide = [&] {
        if (typed.size() >= kMostKeys) throw platform::EndOfRun{"script"};
        const std::string key = pilot.nextKey(game.state, trace);
        typed.push_back(platform::keyName(key));
        return key;
    };

    int status = -1;
    try {
        status = game.run();
    } catch (const platform::EndOfRun&) {
        FAIL() << "no win within " << kMostKeys << " keys; ship at " << game.state.shipX << ","
               << game.state.shipY;
    }
    EXPECT_EQ(status, 0);
    expectWon(trace);
    EXPECT_EQ(game.state.hasRing, 1);
    EXPECT_EQ(game.state.hasParchment, 1);

    const fs::path script = folder / "win.keys";
    std::ofstream(script) << asScript(typed);
    std::printf("winning key script: %zu keys, %s\n", typed.size(), script.c_str());

    // --- the program, headless, with those keys, and the narrator listening ---
    const fs::path transcript = folder / "win.speech";
    const auto run =
        testing_support::launchProgram({"--seed", std::to_string(kSeed), "--data", SPACE4_DATA_DIR_FOR_TESTS,
                                        "--keys-file", script.string(), "--speech-out", transcript.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The transcript ends with the closing text, said as the screen shows it.
    const auto said = testing_support::readLines(transcript);
    ASSERT_GE(said.size(), kClosingText.size());
    for (size_t k = 0; k < kClosingText.size(); ++k) {
        const std::string& line = said[said.size() - kClosingText.size() + k];
        const std::string& shown = kClosingText[k];
        const std::string text = shown.substr(shown.find('"') + 1, shown.rfind('"') - shown.find('"') - 1);
        EXPECT_EQ(line.substr(line.find(' ') + 1), text.substr(0, text.find_last_not_of(' ') + 1));
    }
    const auto& programTrace = run.trace;
    expectWon(programTrace);
    // Same seed, same keys, same machine: the same game, line for line.
    const auto [mine, theirs] =
        std::mismatch(trace.begin(), trace.end(), programTrace.begin(), programTrace.end());
    EXPECT_TRUE(mine == trace.end() && theirs == programTrace.end())
        << "the traces part at line " << (mine - trace.begin()) << ": in-process \""
        << (mine == trace.end() ? "(end)" : *mine) << "\", program \""
        << (theirs == programTrace.end() ? "(end)" : *theirs) << "\"";
}

}  // namespace
