// Meeting a ship: the race and its values, the prompt, hailing and evasion.
#include "tests/combat/CombatRig.h"

namespace combat_tests {
namespace {

// One race as a meeting must present it. The name and picture are looked for in the trace, the
// four numbers are compared with the enemy fields of the game state, and race selects the seed
// that makes this ship appear.
struct RaceRow {
    int race;
    std::string name, picture;
    int16_t shields, hull, damage, speed;
};
// The evadable lists in OutrunsOnlyStrictlySlowerShips are written out separately from the speed
// column here, so a changed speed means going over those lists too.
const RaceRow kRaceRows[] = {
    {Turiclian, "TURICLIAN", "ship1.pcx", 50, 100, 10, 3},
    {Zorbain, "ZORBAIN", "ship2.pcx", 150, 200, 25, 1},
    {Qwerm, "Q'WERM", "ship3.pcx", 30, 60, 55, 6},
    {XilmHaga, "XILM HAGA", "ship4.pcx", 80, 40, 15, 4},
    {ZoplaUyHia, "ZOPLA UY HIA", "ship5.pcx", 70, 50, 10, 5},
    {Mimmimiam, "MIMMIMIAM", "ship6.pcx", 20, 120, 8, 2},
    {Kzayalian, "KZAYALIAN", "ship7.pcx", 60, 110, 12, 1},
};

const std::string kPrompt = "SHOULD WE (H)AIL, (A)TTACK, OR (E)VADE, SIR?";
// The trailing space belongs to the text: the tests compare whole trace lines, so trimming it
// would make them fail.
const std::string kHint = "PRESS SPACEBAR FOR NAVIGATION SCREEN. ";

std::string encounterLine(const std::string& race) {
    return text(355, "WE HAVE ENCOUNTERED A " + race + " SHIP.");
}

// Seeds as the last step before the encounter, so that its first draw is the race the seed was
// chosen for. The result is "script" when the keys run out while the game still waits for one, and
// "returned" when startEncounter comes back by itself.
std::string meet(GameHarness& h, uint64_t seed) {
    h.game->random().seed(seed);
    return h.run([](space4::Game& g) { g.startEncounter(); });
}

TEST(Encounter, EachRaceBringsItsShipAndValues) {
    for (const RaceRow& row : kRaceRows) {
        SCOPED_TRACE(row.name);
        GameHarness h("", options());
        h.prepareShipView();
        auto& s = h.game->state;
        // Values a new encounter must treat differently: energy 3 and shields -40 have to be
        // refilled to 100 and 200, while hull 120 has to stay as it is.
        s.energy = 3, s.shields = -40, s.hull = 120;
        EXPECT_EQ(meet(h, seedForRace(row.race)), "script");  // left waiting at the prompt
        EXPECT_EQ(s.raceName, row.name);
        EXPECT_EQ(s.enemyShields, row.shields);
        EXPECT_EQ(s.enemyHull, row.hull);
        EXPECT_EQ(s.enemyDamage, row.damage);
        EXPECT_EQ(s.enemySpeed, row.speed);
        EXPECT_EQ(s.energy, 100);
        EXPECT_EQ(s.shields, 200);
        EXPECT_EQ(s.hull, 120);  // damage is carried into the next fight
        const long picture = h.find("picture " + row.picture + " 160 20");
        ASSERT_GE(picture, 0);
        // Searching from the picture's position checks the order as well as the presence: the ship
        // is drawn first, then announced, and the prompt must be the very next trace line.
        const long line = h.find(encounterLine(row.name), picture);
        ASSERT_GT(line, picture);
        EXPECT_EQ(h.lines[size_t(line) + 1], text(375, kPrompt));
    }
}

TEST(Encounter, UpgradedShieldsStartAt300) {
    GameHarness h("", options());
    h.prepareShipView();
    h.game->state.shieldUpgrade = 1;
    meet(h, seedForRace(Turiclian));
    EXPECT_EQ(h.game->state.shields, 300);
}

TEST(Encounter, FromTheGalacticMapTheShipsViewComesFirst) {
    GameHarness h("", options());
    h.prepareShipView();
    // With mapView at 0 the encounter has to draw the instrument panel before the ship's picture
    // and leave mapView at 1.
    h.game->state.mapView = 0;
    meet(h, seedForRace(Zorbain));
    const long panel = h.find("picture instr.pcx 0 0");
    ASSERT_GE(panel, 0);
    EXPECT_GT(h.find("picture ship2.pcx 160 20"), panel);
    EXPECT_EQ(h.game->state.mapView, 1);
}

TEST(Encounter, PromptIgnoresEveryOtherKey) {
    GameHarness h("<left> <esc> <space> x 3 <enter> q", options());
    h.prepareShipView();
    EXPECT_EQ(meet(h, seedForRace(Kzayalian)), "script");
    const long prompt = h.find(text(375, kPrompt));
    ASSERT_GE(prompt, 0);
    // After the prompt the trace may hold nothing but key lines; a redraw, a text or a tune caused
    // by one of these keys would show up here.
    for (size_t i = size_t(prompt) + 1; i < h.lines.size(); ++i)
        EXPECT_EQ(h.lines[i].rfind("key ", 0), 0u) << h.lines[i];
    // The q is the last key of the script, so its single appearance shows that the keys before it
    // were read and passed over too.
    EXPECT_EQ(count(h, "key q"), 1);
}

TEST(Encounter, SirenOnlyWithSoundOn) {
    // Modes 2 and 1 both sound the siren once, 0 and -1 keep it silent; the encounter line has to
    // appear in all four cases.
    const struct {
        int16_t soundMode;
        long sirens;
    } cases[] = {{2, 1}, {1, 1}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soundMode);
        GameHarness h("", options());
        h.prepareShipView();
        h.game->state.soundMode = c.soundMode;
        meet(h, seedForRace(Zorbain));
        EXPECT_EQ(count(h, "music siren.mdi"), c.sirens);
        EXPECT_TRUE(h.has(encounterLine("ZORBAIN")));
    }
}

// --- evasion ---

TEST(Evasion, OutrunsOnlyStrictlySlowerShips) {
    // Equal speed is the edge in both cases: at 2 the MIMMIMIAM (2) gets no place in the list, and
    // at 5 the ZOPLA UY HIA (5) is left out as well as the faster Q'WERM (6).
    const struct {
        int16_t speed;
        std::vector<int> evadable;
    } cases[] = {
        {2, {Zorbain, Kzayalian}},
        {5, {Turiclian, Zorbain, XilmHaga, Mimmimiam, Kzayalian}},
    };
    for (const auto& c : cases) {
        for (const RaceRow& row : kRaceRows) {
            SCOPED_TRACE(std::to_string(c.speed) + " against " + row.name);
            // Taken from the list instead of comparing c.speed with row.speed, so the expected
            // result does not repeat the rule under test.
            const bool evadable =
                std::find(c.evadable.begin(), c.evadable.end(), row.race) != c.evadable.end();
            GameHarness h("e <space>", options());
            h.prepareShipView();
            h.game->state.speed = c.speed;
            const std::string end = meet(h, seedForRace(row.race));
            auto& s = h.game->state;
            // Shields and energy must still hold their starting values whether the attempt works
            // or not: trying to evade costs neither.
            EXPECT_EQ(s.shields, 200);
            EXPECT_EQ(s.energy, 100);
            if (evadable) {
                EXPECT_EQ(end, "returned");
                EXPECT_TRUE(h.has(text(355, "YOU EVADE THE SHIP.")));
                EXPECT_EQ(count(h, "picture SPACE.PCX 160 20"), 2);
                EXPECT_EQ(h.texts().back(), text(355, kHint));
            } else {
                EXPECT_EQ(end, "script");  // back at the prompt
                EXPECT_TRUE(h.has(text(355, "THE SHIP IS TOO FAST TO EVADE.")));
                EXPECT_EQ(h.texts().back(), text(375, kPrompt));
            }
        }
    }
}

TEST(Evasion, EveryFailureBringsBackThePromptAndTheSiren) {
    GameHarness h("e <space> e <space>", options());
    h.prepareShipView();
    h.game->state.soundMode = 2;
    EXPECT_EQ(meet(h, seedForRace(Mimmimiam)), "script");  // speed 2 against 2: equal is not enough
    // Two failed attempts make three prompts, the first one and one after each failure. Siren and
    // encounter line therefore count 3, the refusal 2, and the picture stays at 1 because it is
    // not drawn again.
    EXPECT_EQ(count(h, "music siren.mdi"), 3);
    EXPECT_EQ(count(h, encounterLine("MIMMIMIAM")), 3);
    EXPECT_EQ(count(h, text(355, "THE SHIP IS TOO FAST TO EVADE.")), 2);
    EXPECT_EQ(count(h, "picture ship6.pcx 160 20"), 1);  // the ship stays on screen
}

// --- hailing ---

// Draws after seeding: the race, the hail's outcome (1..20), the reply (1..8).
uint64_t seedForHail(bool answered, int reply = 0) {
    // The draws must come in the same order as the game makes them. The race is rolled and dropped
    // only to reach the second value, where 1 to 4 means the hail is heard. The reply is rolled
    // only for an answered hail: seedForHail(true, 7) wants a second roll of at most 4 and a third
    // of 7. With answered true, reply has to be 1 to 8, since the default 0 matches no roll.
    return seedFor([=](Draws& d) {
        d.roll(7, 1);
        const bool heard = d.roll(20, 1) <= 4;
        return heard == answered && (!answered || d.roll(8, 1) == reply);
    });
}

TEST(Hail, UnansweredTheShipAttacksWithoutFiringFirst) {
    GameHarness h("h <space>", options());
    h.prepareShipView();
    EXPECT_EQ(meet(h, seedForHail(false)), "script");
    const long heed = h.find(text(355, "THE SHIP FAILS TO HEED YOUR CALL."));
    ASSERT_GE(heed, 0);
    // Looked for from the refusal onwards, so the attack message has to follow it. The script ends
    // there, and no enemy volley may have been fired by then.
    const long menu = h.find(text(355, "THE SHIP MOVES INTO ATTACK POSITION."), heed);
    EXPECT_GT(menu, heed);
    EXPECT_FALSE(h.has(text(355, "THE ENEMY SHIP IS FIRING THEIR WEAPONS!")));
}

TEST(Hail, AnsweredTheShipSpeaksAndTheEncounterEnds) {
    // The two replies that carry clues of the quest.
    const struct {
        int reply;
        std::string lines[3];
    } cases[] = {
        {4,
         {"'WE CAN BOTH BENEFIT BY SHARING INFORMATION. TOGETHER WE CAN ",
          "ATTAIN THE ULTIMATE WEAPON. THE LOCATION OF AN ANCIENT", "DURALG COLONY PLANET IS X:629 Y:579.'"}},
        {7,
         {"'I WILL SHARE INFORMATION WITH YOU AND YOUR CREW", "BECAUSE OUR SHIP IS DAMAGED AND WE NEED HELP.",
          "THE ANCIENT SYMBOL IS THE &.'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        GameHarness h("h <space> <space>", options());
        h.prepareShipView();
        EXPECT_EQ(meet(h, seedForHail(true, c.reply)), "returned");
        const long responds = h.find(text(355, "THE SHIP RESPONDS TO YOUR HAIL."));
        ASSERT_GE(responds, 0);
        // Fixed offsets from the response line: the first space must come directly after it, then
        // the three reply lines at 355, 375 and 395 with nothing traced in between.
        EXPECT_EQ(h.lines[size_t(responds) + 1], "key <space>");
        EXPECT_EQ(h.lines[size_t(responds) + 2], text(355, c.lines[0]));
        EXPECT_EQ(h.lines[size_t(responds) + 3], text(375, c.lines[1]));
        EXPECT_EQ(h.lines[size_t(responds) + 4], text(395, c.lines[2]));
        EXPECT_EQ(h.texts().back(), text(355, kHint));
        EXPECT_EQ(h.game->state.shields, 200);
        EXPECT_EQ(h.game->state.energy, 100);
        EXPECT_FALSE(h.has(text(355, "THE SHIP MOVES INTO ATTACK POSITION.")));
    }
}

TEST(Hail, TunePlaysWhateverTheOutcome) {
    for (bool answered : {false, true}) {
        SCOPED_TRACE(answered);
        GameHarness h("h", options());
        h.prepareShipView();
        h.game->state.soundMode = 2;
        // Reply 1 matters only in the answered pass; seedForHail ignores it when the hail goes
        // unheard.
        meet(h, seedForHail(answered, 1));
        const long hail = h.find("music hail.mdi");
        // A missing tune fails here too, because find then gives a negative position, which cannot
        // lie after the key.
        EXPECT_GT(hail, h.find("key h"));
        EXPECT_EQ(count(h, "music hail.mdi"), 1);
    }
}

}  // namespace
}  // namespace combat_tests
