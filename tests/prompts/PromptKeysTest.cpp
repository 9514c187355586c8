// Every question of the game as the player answers it: each answer in upper and lower case, and
// every other key ignored while the question waits.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "../harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameHarness;
using Step = space4::EncounterStep;

// Types one key at each question of the game and compares what happened with a table of outcomes.
// Every Question wraps one prompt routine, runs it through answer and turns the result into a
// word, taken from the way the run ended, the step returned, the text shown or the file written.
// The last test goes further into loading, with different markers in the stored file and a count
// of the bar pixels drawn. A line counts as shown text only if it begins with "text ", so other
// logged events cannot match by chance.
bool shown(const GameHarness& h, const std::string& fragment) {
    for (const auto& l : h.lines)
        if (l.rfind("text ", 0) == 0 && l.find(fragment) != std::string::npos) return true;
    return false;
}

// A saved game on drive C: that a load finds: the ship at (400, 300), fuel and food 500, hull 150.
void storeGame(const fs::path& driveC, int16_t marker = 1) {
    fs::create_directories(driveC / "vellicor" / "kestrium");
    // Records are 128 bytes apart and counted from 1, so record 13 starts at 12 * 128 = 1536 and
    // its two bytes end the file at 1538.
    std::string file(1538, '\0');
    auto put = [&](int record, int16_t v) {
        // Low byte first: 400 = 190h is stored as 90h 01h, and marker -1 as FFh FFh.
        file[size_t(record - 1) * 128] = char(v & 0xFF),
                                  file[size_t(record - 1) * 128 + 1] = char((v >> 8) & 0xFF);
    };
    put(1, marker), put(2, 400), put(3, 300), put(4, 500), put(5, 500), put(13, 150);
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a load can look for it.
    std::ofstream(driveC / "vellicor" / "kestrium" / "save.gam", std::ios::binary) << file;
}

std::string stepName(Step s) {
    switch (s) {
    case Step::Hail: return "hail";
    case Step::CombatMenu: return "attack";
    case Step::Evade: return "evade";
    case Step::Lasers: return "lasers";
    case Step::Torpedos: return "torpedos";
    case Step::Recharge: return "recharge";
    case Step::Manoeuvre: return "manoeuvre";
    // Matches no outcome in the table, so an unexpected step fails the case.
    default: return "other step";
    }
}

// Runs one question with one key typed; gives what the answer did, or "waits" when the
// question was still waiting once the key had been read.
using Question = std::function<std::string(GameHarness&)>;

// A run that ends with "script" used up its keys while the routine still wanted one. Other
// endings, such as "returned" or "quit", pass through unchanged.
std::string answer(GameHarness& h, const std::function<void(space4::Game&)>& routine) {
    const std::string end = h.run(routine);
    return end == "script" ? "waits" : end;
}

const Question kEncounter = [](GameHarness& h) {
    h.game->state.raceName = "Q'WERM";
    Step step{};
    const std::string end = answer(h, [&](space4::Game& g) { step = g.encounterPrompt(); });
    // step is set only if the prompt returned; otherwise it still holds its initial value and must
    // not be named.
    return end == "returned" ? stepName(step) : end;
};

const Question kCombatMenu = [](GameHarness& h) {
    Step step{};
    const std::string end = answer(h, [&](space4::Game& g) { step = g.combatMenu(); });
    return end == "returned" ? stepName(step) : end;
};

const Question kLoad = [](GameHarness& h) {
    storeGame(h.driveC);
    const std::string end = answer(h, [](space4::Game& g) { g.loadGamePrompt(); });
    // Looked at before the ending, because the message waits for a key of its own: with a single Y
    // typed the run ends as "waits" although the game was loaded.
    if (shown(h, "GAME LOADED!")) return std::string("loaded");
    return end == "returned" ? "back" : end;
};

const Question kSave = [](GameHarness& h) {
    const std::string end = answer(h, [](space4::Game& g) { g.saveGamePrompt(); });
    // No game is stored beforehand, so the file can only come from this save. The explicit
    // std::string keeps both returns of one type, which the lambda's deduced return type requires.
    if (fs::exists(h.driveC / "vellicor" / "kestrium" / "save.gam")) return std::string("saved");
    return end == "returned" ? "back" : end;
};

// A yes ends the run as "quit", which passes straight through; only a no returns.
const Question kQuit = [](GameHarness& h) {
    const std::string end = answer(h, [](space4::Game& g) { g.quitGamePrompt(); });
    return end == "returned" ? "back" : end;
};

const Question kEvacuate = [](GameHarness& h) {
    const std::string end = answer(h, [](space4::Game& g) { g.shipLost(); });
    // The two answers are told apart by the text that follows them. With neither shown the ending
    // is given, which is "waits" for an ignored key.
    if (shown(h, "ESCAPE PODS")) return std::string("evacuated");
    if (shown(h, "WITH ONE FINAL BLAST")) return std::string("stays aboard");
    return end;
};

// Both answers leave the routine by an ending of their own, "playagain" or "lose", so no
// translation is needed.
const Question kPlayAgain = [](GameHarness& h) {
    return answer(h, [](space4::Game& g) { g.playAgainPrompt(); });
};

struct Case {
    const char* question;
    const Question* ask;
    // In key script form: a plain character, or a named key in angle brackets.
    const char* key;
    const char* outcome;
};

// The same key can mean different things: E is "evade" at the encounter but "manoeuvre" in combat,
// and H hails in the first and is ignored in the second.
const Case kAnswerTable[] = {
    {"encounter", &kEncounter, "H", "hail"},
    {"encounter", &kEncounter, "h", "hail"},
    {"encounter", &kEncounter, "A", "attack"},
    {"encounter", &kEncounter, "a", "attack"},
    {"encounter", &kEncounter, "E", "evade"},
    {"encounter", &kEncounter, "e", "evade"},
    {"encounter", &kEncounter, "L", "waits"},
    {"encounter", &kEncounter, "<space>", "waits"},
    {"combat", &kCombatMenu, "L", "lasers"},
    {"combat", &kCombatMenu, "l", "lasers"},
    {"combat", &kCombatMenu, "P", "torpedos"},
    {"combat", &kCombatMenu, "p", "torpedos"},
    {"combat", &kCombatMenu, "R", "recharge"},
    {"combat", &kCombatMenu, "r", "recharge"},
    {"combat", &kCombatMenu, "E", "manoeuvre"},
    {"combat", &kCombatMenu, "e", "manoeuvre"},
    {"combat", &kCombatMenu, "H", "waits"},
    {"combat", &kCombatMenu, "<left>", "waits"},
    {"load", &kLoad, "Y", "loaded"},
    {"load", &kLoad, "y", "loaded"},
    {"load", &kLoad, "N", "back"},
    {"load", &kLoad, "n", "back"},
    {"load", &kLoad, "<esc>", "waits"},
    {"load", &kLoad, "1", "waits"},
    {"save", &kSave, "Y", "saved"},
    {"save", &kSave, "y", "saved"},
    {"save", &kSave, "N", "back"},
    {"save", &kSave, "n", "back"},
    {"save", &kSave, "<up>", "waits"},
    {"save", &kSave, "2", "waits"},
    {"quit", &kQuit, "Y", "quit"},
    {"quit", &kQuit, "y", "quit"},
    {"quit", &kQuit, "N", "back"},
    {"quit", &kQuit, "n", "back"},
    {"quit", &kQuit, "<esc>", "waits"},
    {"quit", &kQuit, "Q", "waits"},
    {"evacuate", &kEvacuate, "Y", "evacuated"},
    {"evacuate", &kEvacuate, "y", "evacuated"},
    {"evacuate", &kEvacuate, "N", "stays aboard"},
    {"evacuate", &kEvacuate, "n", "stays aboard"},
    {"evacuate", &kEvacuate, "E", "waits"},
    {"play again", &kPlayAgain, "Y", "playagain"},
    {"play again", &kPlayAgain, "y", "playagain"},
    {"play again", &kPlayAgain, "N", "lose"},
    {"play again", &kPlayAgain, "n", "lose"},
    {"play again", &kPlayAgain, "<space>", "waits"},
};

TEST(Questions, EachAnswerInEitherCaseAndNothingElse) {
    for (const Case& c : kAnswerTable) {
        SCOPED_TRACE(std::string(c.question) + " " + c.key);
        // A new harness for each case, so that no state, shown text or saved file carries over to
        // the next.
        GameHarness h(c.key);
        h.prepareShipView();
        EXPECT_EQ((*c.ask)(h), c.outcome);
    }
}

// Pixels of the bar colour in a row of the panel, between two columns inclusive.
int barPixels(space4::Game& g, int colour, int y, int x1, int x2) {
    int n = 0;
    // The frame is 640 pixels wide and stored row by row; each comparison adds 0 or 1.
    for (int x = x1; x <= x2; ++x) n += g.gfx().frame().pixels[size_t(y * 640 + x)] == colour;
    return n;
}

TEST(Questions, AStoredGameLoadsOnAnyMarkerButZeroAndItsBarsAreDrawnAfterTheMessage) {
    for (const int16_t marker : {int16_t(1), int16_t(2), int16_t(-1), int16_t(-32768), int16_t(0)}) {
        SCOPED_TRACE(marker);
        // The y accepts the load and the space answers the message after it, so the routine can
        // return.
        GameHarness h("y <space>");
        h.prepareShipView();
        storeGame(h.driveC, marker);
        EXPECT_EQ(h.run([](space4::Game& g) { g.loadGamePrompt(); }), "returned");
        auto& g = *h.game;
        const bool loaded = marker != 0;
        EXPECT_EQ(shown(h, "GAME LOADED!"), loaded);
        // 370 is the ship's position before the load, so a refused file must leave it alone.
        EXPECT_EQ(g.state.shipX, loaded ? 400 : 370);
        // FUEL 500 and FOOD 500 are bars of 50 (51 columns); DAMAGE for hull 150 is 25.
        EXPECT_EQ(barPixels(g, 244, 170, 22, 123), loaded ? 51 : 100);
        // With marker 0 the panel must still show its earlier bars: 100 columns each of fuel and
        // food, and no damage.
        EXPECT_EQ(barPixels(g, 242, 170, 512, 613), loaded ? 51 : 100);
        EXPECT_EQ(barPixels(g, 249, 110, 512, 613), loaded ? 25 : 0);
    }
}

}  // namespace
