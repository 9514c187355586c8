// The random rolls of a meeting at the edges of their ranges and on either side of each
// threshold: where the game's luck turns, one value off is a different story for the player.
#include "tests/combat/CombatRig.h"

namespace combat_tests {
namespace {

// Seeds directly before the encounter so that the race is its first draw. The tests here ignore
// the result and judge by the trace and the state.
std::string meet(GameHarness& h, uint64_t seed) {
    h.game->random().seed(seed);
    return h.run([](space4::Game& g) { g.startEncounter(); });
}

// Indexed by the reply roll minus one, so the order matters: reply 1 reads the first entry and
// reply 8 the last.
const char* const kReplyFirstLineTable[] = {
    "'WE BOTH HAVE LITTLE TIME TO FIGHT. THERE ARE OTHERS",
    "'WE FEAR YOU NOT ENEMY. BUT WE HAVE MORE PRESSING",
    "'WE WISH TO AVOID CONFLICT. WE ARE SORRY FOR THIS CONFRONTATION",
    "'WE CAN BOTH BENEFIT BY SHARING INFORMATION. TOGETHER WE CAN ",
    "'YOU AND YOUR RACE WILL BOW BEFORE US AFTER WE GET",
    "'YOU ARE TRESPASSING ON OUR NEWLY BEGOTTEN TERRITORY",
    "'I WILL SHARE INFORMATION WITH YOU AND YOUR CREW",
    "'THERE WILL BE NO PEACE WHILE THE DURALG SHIP",
};

TEST(RollEdges, TheHailIsAnsweredOnOneToFourAndEachReplyIsReachable) {
    struct Case {
        int outcome, reply;
        bool answered;
    };
    // Outcomes 1 and 4 are the ends of the answered range, 5 and 20 those of the unanswered one.
    // Reply 0 marks a case in which no reply is rolled.
    for (const Case c : {Case{1, 1, true}, Case{4, 8, true}, Case{5, 0, false}, Case{20, 0, false}}) {
        SCOPED_TRACE("hail roll " + std::to_string(c.outcome) + ", reply " + std::to_string(c.reply));
        GameHarness h("h <space> <space>", options());
        h.prepareShipView();
        meet(h, seedFor([&](Draws& d) {
                 d.roll(7, 1);
                 return d.roll(20, 1) == c.outcome && (!c.answered || d.roll(8, 1) == c.reply);
             }));
        // randomRoll keeps the latest roll: outcome 4 with reply 8 leaves 8, while outcome 5
        // leaves 5 because no reply roll follows.
        EXPECT_EQ(h.game->state.randomRoll, c.answered ? c.reply : c.outcome);
        EXPECT_EQ(h.has(text(355, "THE SHIP RESPONDS TO YOUR HAIL.")), c.answered);
        EXPECT_EQ(h.has(text(355, "THE SHIP FAILS TO HEED YOUR CALL.")), !c.answered);
        // The guard also protects the index, since reply 0 would read before the start of the
        // table.
        if (c.answered) {
            EXPECT_TRUE(h.has(text(355, kReplyFirstLineTable[c.reply - 1])));
        }
    }
}

TEST(RollEdges, EvasiveManoeuvresGetAwayOnZeroToTwo) {
    // The roll runs from 0 to 11: 0 and 2 are the ends of getting away, 3 and 11 the ends of
    // failing.
    for (const int number : {0, 2, 3, 11}) {
        SCOPED_TRACE(number);
        // The a comes first, so this e is chosen in the fight, where a roll decides, and not at
        // the first prompt, where the speeds are compared.
        GameHarness h("a e <space>", options());
        h.prepareShipView();
        meet(h, seedFor([&](Draws& d) {
                 d.roll(7, 1);
                 return d.roll(12, 0) == number;
             }));
        const bool away = number <= 2;
        EXPECT_EQ(h.has(text(355, "WE HAVE EVADED THE SHIP, SIR!")), away);
        EXPECT_EQ(h.has(text(355, "PREPARING TO EVADE ENEMY ATTACK, SIR!")), !away);
        EXPECT_EQ(h.has(text(355, "THE ENEMY SHIP IS FIRING THEIR WEAPONS!")), !away);
    }
}

TEST(RollEdges, OnlyRollThreeOfAMoveMeetsAShipAndOnlyNineBringsAnEvent) {
    struct Case {
        int roll;
        const char* starts;
    };
    // Both ends of the 1 to 100 roll, and the neighbours on either side of 3 and of 9.
    for (const Case c :
         {Case{1, "nothing"}, Case{2, "nothing"}, Case{3, "a ship"}, Case{4, "nothing"}, Case{8, "nothing"},
          Case{9, "an event"}, Case{10, "nothing"}, Case{100, "nothing"}}) {
        SCOPED_TRACE(c.roll);
        GameHarness h("", options());
        h.prepareShipView();
        // Only the first draw is pinned down; which ship or event follows is left open, so the
        // check below tells only the kind of episode.
        h.game->random().seed(seedFor([&](Draws& d) { return d.roll(100, 1) == c.roll; }));
        h.run([](space4::Game& g) { g.moveUpdate(); });
        // Besides the read-out, an episode writes in the message area; a quiet move writes nothing.
        std::string started = "nothing";
        for (const auto& l : h.texts()) {
            // Skips the read-out, and everything once the kind is known. The first message
            // decides: a ship's later lines, which lack the encounter wording, cannot turn "a
            // ship" into "an event".
            if (l.rfind("text 256 460 ", 0) == 0 || started != "nothing") continue;
            started = l.find("WE HAVE ENCOUNTERED A ") != std::string::npos ? "a ship" : "an event";
        }
        EXPECT_EQ(started, c.starts);
    }
}

}  // namespace
}  // namespace combat_tests
