// The defeats: the ship lost in a fight (rescue, captivity, death), fuel and food run out, and
// the question whether to play again.
#include "tests/combat/CombatRig.h"

namespace combat_tests {
namespace {

const std::string kPlayAgain = "WOULD YOU LIKE TO EXPLORE THE FRONTIER AGAIN?  (Y/N)";
const std::string kEvacuate = "EVACUATE SHIP?  (Y/N)";

const std::vector<std::string> kRescue = {
    "THE SCREAMS OF TERROR OF PEOPLE DESPARATE TO SAVE THEMSELVES",
    "FILLS YOUR EARS AS THE SHIP FALLS APART BEFORE YOU. YOU HELP OTHERS ",
    "TO THE ESCAPE PODS.  THE SHIP SCATTERS INTO SPACE AS YOU LAUNCH",
    "THE POD TO A NEARBY PLANET. AFTER LANDING, YOU AND THE CREW BARELY SURVIVE",
    "OFF THE FOREIGN FLORA AND FAUNA UNTIL MONTHS LATER A RESCUE CREW SAVES EVERYONE.",
};
const std::vector<std::string> kCaptivity = {
    "YOU RUSH TO THE ESCAPE PODS, THE SOUND OF THE ",
    "SHIP BREAKING APART SURROUNDS YOU. PEOPLE RUN IN PANIC TRYING TO ",
    "SAVE THEMSELVES. YOU ENTER THE POD AND LAUNCH AWAY FROM THE SHIP THAT",
    "EXPLODES MOMENTS LATER. THE ENEMY SHIP TAKES YOU PRISONER AND YOU ",
    "AND YOUR CREW ARE ENSLAVED FOR THE REMAINDER OF YOUR LIVES ON A MINING PLANET.",
};
const std::vector<std::string> kDeath = {
    "WITH ONE FINAL BLAST YOU HERE A DEAFENING NOISE. THE SHIP",
    "COLLAPSES AND BUCKLES AROUND YOU. AND FOR AN INSTANT YOU SEE THE VASTNESS",
    "OF SPACE. THEN YOU AND YOUR CREW DIE WHILE THE RUINS OF YOUR SHIP SCATTER",
    "THROUGH THE INFINITE COSMOS...",
};

std::vector<std::string> onBlack(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i) out.push_back(text(int(220 + 20 * i), lines[i], 10, 252, 0));
    return out;
}

// Q'WERM (damage 55) against a ship with hull 1: the fourth volley breaks the shields and the
// ship; then the evacuation question.
const std::string kLosingFight = "a l <space> <space> l <space> <space> l <space> <space> l <space>";

// Draws after seeding: the race, then the evacuation's outcome (1..3) when there is one.
uint64_t seedForLoss(int outcome) {
    return seedFor(
        [=](Draws& d) { return d.roll(7, 1) == Qwerm && (outcome == 0 || d.roll(3, 1) == outcome); });
}

struct Loss {
    Loss(const std::string& answers, int outcome) : h(kLosingFight + " " + answers, options()) {
        h.prepareShipView();
        h.game->state.hull = 1;
        h.game->random().seed(seedForLoss(outcome));
    }
    // Runs the encounter to its end with a probe noting the machine time at which each line
    // of the trace first appeared.
    std::string run() {
        Probe probe(h.pc->machine, 0, platform::kMillisecond, [this](platform::Nanos t) {
            while (seen.size() < h.lines.size()) seen.push_back(t);
        });
        return h.run([](space4::Game& g) { g.startEncounter(); });
    }
    double when(const std::string& line) {
        const long i = h.find(line);
        EXPECT_GE(i, 0) << line;
        return i >= 0 && size_t(i) < seen.size() ? seconds(seen[size_t(i)]) : -1;
    }
    // The trace lines from the first one equal to from, count of them.
    std::vector<std::string> linesFrom(const std::string& from, size_t n) {
        const long i = h.find(from);
        if (i < 0) return {};
        const size_t end = std::min(h.lines.size(), size_t(i) + n);
        return {h.lines.begin() + i, h.lines.begin() + long(end)};
    }
    GameHarness h;
    std::vector<platform::Nanos> seen;
};

void expectReadableOnBlack(GameHarness& h) {
    const auto& frame = h.game->gfx().frame();
    const auto& standard = platform::Graphics::defaultPalette();
    // The text colour is lit; the stars keep the adapter's own colours.
    EXPECT_GT(int(frame.palette[252 * 3]) + frame.palette[252 * 3 + 1] + frame.palette[252 * 3 + 2], 120);
    for (int c = 21; c <= 30; ++c)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(frame.palette[size_t(c * 3 + k)], standard[size_t(c * 3 + k)]);
    long textPixels = 0;
    for (int y = 220; y < 320; ++y)
        for (int x = 10; x < 640; ++x) textPixels += frame.pixels[size_t(y * 640 + x)] == 252;
    EXPECT_GT(textPixels, 1000);
}

// "N": back to text mode, then the sound is shut down.
bool endsWithNoToPlayAgain(const GameHarness& h) {
    const std::vector<std::string> tail = {"key n", "mode text", "stopmusic"};
    return h.lines.size() >= tail.size() && std::equal(tail.begin(), tail.end(), h.lines.end() - 3);
}

TEST(ShipLost, TheEvacuationQuestionFollowsTheLastVolley) {
    Loss loss("", 0);
    EXPECT_EQ(loss.run(), "script");
    const long near =
        loss.h.find(text(395, "ALL MAJOR SECTIONS DESTROYED, THE SHIP IS NEAR TOTAL DESTRUCTION!"));
    ASSERT_GE(near, 0);
    EXPECT_EQ(loss.linesFrom(text(355, "WARNING! SHIP DESTRUCTION IMMINENT! ALL SYSTEMS OFFLINE!"), 3),
              (std::vector<std::string>{
                  text(355, "WARNING! SHIP DESTRUCTION IMMINENT! ALL SYSTEMS OFFLINE!"),
                  text(375, "SIR! WE'VE LOST! WE MUST ABANDON SHIP! SOUND THE EVACUATION ORDER!"),
                  text(395, kEvacuate)}));
    EXPECT_GT(loss.h.find(text(395, kEvacuate)), near);
    EXPECT_LE(loss.h.game->state.hull, 0);
}

TEST(ShipLost, EvacuationEndsInRescueOrCaptivity) {
    const struct {
        int outcome;
        const std::vector<std::string>& story;
    } cases[] = {{1, kRescue}, {2, kCaptivity}, {3, kCaptivity}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        Loss loss("y n", c.outcome);
        EXPECT_EQ(loss.run(), "lose");
        const auto story = onBlack(c.story);
        EXPECT_EQ(loss.linesFrom(story.front(), story.size() + 1), [&] {
            auto v = story;
            v.push_back(text(350, kPlayAgain, 10, 252, 0));
            return v;
        }());
        EXPECT_GT(loss.h.find("mode graphics"), loss.h.find("key y"));
        EXPECT_FALSE(loss.h.has(onBlack(kDeath).front()));
        // No pause before the question.
        EXPECT_LT(loss.when(text(350, kPlayAgain, 10, 252, 0)) - loss.when(story.back()), kRetrace);
        EXPECT_TRUE(endsWithNoToPlayAgain(loss.h));
    }
}

TEST(ShipLost, EvacuationScreenIsReadable) {
    Loss loss("y", 1);
    EXPECT_EQ(loss.run(), "script");  // waiting at the play-again question
    expectReadableOnBlack(loss.h);
}

TEST(ShipLost, RefusingToLeaveIsDeathAfterAPause) {
    Loss loss("n n", 0);
    EXPECT_EQ(loss.run(), "lose");
    const auto death = onBlack(kDeath);
    EXPECT_EQ(loss.linesFrom(death.front(), death.size()), death);
    EXPECT_FALSE(loss.h.has(onBlack(kRescue).front()));
    EXPECT_FALSE(loss.h.has(onBlack(kCaptivity).front()));
    EXPECT_NEAR(loss.when(text(350, kPlayAgain, 10, 252, 0)) - loss.when(death.back()), 300 * kRetrace,
                kRetrace);
    EXPECT_TRUE(endsWithNoToPlayAgain(loss.h));
}

TEST(ShipLost, NoAnswerGoesDownWithTheShipAndYPlaysAgain) {
    Loss loss("<wait 900> y", 0);
    EXPECT_EQ(loss.run(), "playagain");
    const auto death = onBlack(kDeath);
    EXPECT_EQ(loss.linesFrom(death.front(), death.size()), death);
    // 10 retraces, then 24,999 passes of the question's loop, then the black screen is drawn.
    EXPECT_NEAR(loss.when(death.front()) - loss.when(text(395, kEvacuate)),
                10 * kRetrace + 24999 * seconds(kPass) + kBlackScreenDrawing, 2 * kRetrace);
    EXPECT_EQ(loss.h.lines.back(), "key y");
    EXPECT_EQ(count(loss.h, "key y"), 1);  // the y answered only the play-again question
    expectReadableOnBlack(loss.h);
}

// --- out of fuel, out of food ---

TEST(Adrift, FuelOrFoodRunsOutOnTheNextMove) {
    const struct {
        bool fuel;
        std::vector<std::string> lines;
    } cases[] = {
        {true,
         {"YOUR SHIP RAN OUT OF FUEL.  YOU STAY ADRIFT UNTIL",
          "YOU ARE RESCUED. YOU ARE ASKED TO RESIGN IN DISGRACE.",
          "YOU SPEND THE REST OF YOUR LIFE AS A CYBER-TRANSIT DRIVER."}},
        {false,
         {"YOU HAVE RUN OUT OF FOOD FOR THE CREW. EVERYONE",
          "OF THE CREW EVENTUALLY DIES OF STARVATION. HOWEVER, THEY FIRST",
          "MUTINY KILLING YOU SLOWLY AND PAINFULLY. "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fuel ? "fuel" : "food");
        GameHarness h("<right> n", options());
        h.prepareShipView();
        (c.fuel ? h.game->state.fuel : h.game->state.food) = 1;
        // A move whose roll meets nothing.
        h.game->random().seed(seedFor([](Draws& d) {
            const int roll = d.roll(100, 1);
            return roll != 3 && roll != 9;
        }));
        EXPECT_EQ(h.run([](space4::Game& g) { g.navigationLoop(); }), "lose");
        const long panel = h.find("picture instr.pcx 0 0", h.find("key <right>"));
        ASSERT_GE(panel, 0);
        const long first = h.find(text(355, c.lines[0]), panel);
        ASSERT_GT(first, panel);
        EXPECT_EQ(h.lines[size_t(first) + 1], text(375, c.lines[1]));
        EXPECT_EQ(h.lines[size_t(first) + 2], text(395, c.lines[2]));
        EXPECT_EQ(h.lines[size_t(first) + 3], text(415, kPlayAgain, 25, 252, 0));
        EXPECT_FALSE(h.has(text(350, kPlayAgain, 10, 252, 0)));
        EXPECT_TRUE(endsWithNoToPlayAgain(h));
        EXPECT_EQ(h.game->state.mapView, 1);
    }
}

// --- play again ---

TEST(PlayAgain, StartsTheWholeProgramOverWithNothingKept) {
    // The first move of the new game meets a Q'WERM ship; seven volleys take the ship.
    HarnessOptions o = options();
    o.sound = false;
    o.seed = uint32_t(seedFor([](Draws& d) { return d.roll(100, 1) == 3 && d.roll(7, 1) == Qwerm; }));
    std::string keys = "x x x x a";
    for (int i = 0; i < 6; ++i) keys += " l <space> <space>";
    keys += " l <space> y y";
    GameHarness h(keys, o);
    EXPECT_EQ(h.runProgram(), "script");  // at the title again
    EXPECT_EQ(count(h, "picture title.pcx 0 0"), 2);
    const long evacuate = h.find(text(395, kEvacuate));
    ASSERT_GE(evacuate, 0);
    EXPECT_GT(h.find("picture title.pcx 0 0", evacuate), evacuate);
    const auto& s = h.game->state;
    EXPECT_EQ(s.raceName, "");
    EXPECT_EQ(s.enemyHull, 0);
    EXPECT_EQ(s.hull, 0);
    EXPECT_EQ(s.mapView, 0);
}

}  // namespace
}  // namespace combat_tests
