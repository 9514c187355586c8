// The combat turn: firing, recharging, manoeuvres, the enemy's volley, the menu's two waits, the
// victory, and a fight of thousands of turns.
#include "tests/combat/CombatRig.h"

namespace combat_tests {
namespace {

using space4::EncounterStep;

const std::string kMenuTop = "THE SHIP MOVES INTO ATTACK POSITION.";
// The first line of every volley's report, so counting it in the trace counts the volleys.
const std::string kVolleyTop = "THE ENEMY SHIP IS FIRING THEIR WEAPONS!";

// The ship's view in the middle of a fight against a TURICLIAN ship.
struct Fight {
    // The keys are the script the harness plays. When a routine waits for a key and the script has
    // run out, the run ends with "script" instead of "returned". The enemy's figures are only a
    // starting point, and many tests overwrite them before the step.
    explicit Fight(const std::string& keys) : h(keys, options()) {
        h.prepareShipView();
        auto& s = h.game->state;
        s.raceName = "TURICLIAN", s.enemyShields = 50, s.enemyHull = 100, s.enemyDamage = 10,
        s.enemySpeed = 3;
    }
    space4::GameState& s() { return h.game->state; }
    // Runs one routine of the fight; gives the step it hands over to.
    template <class F>
    EncounterStep step(F f, std::string* end = nullptr) {
        // A run that is cut short never assigns the step, so it needs a value. Without an end
        // pointer such a run is a test failure; a test that expects it passes the pointer and
        // judges the result itself.
        EncounterStep next = EncounterStep::Over;
        const std::string how = h.run([&](space4::Game& g) { next = f(g); });
        if (end) *end = how;
        else EXPECT_EQ(how, "returned");
        return next;
    }
    GameHarness h;
};

// --- firing ---

TEST(Firing, NeedsItsEnergyAndTheEnemyFiresEitherWay) {
    // The pairs stand on either side of each price: torpedos cost 7 and lasers 2. With exactly the
    // price the shot is fired and leaves 0 energy; with one less nothing is spent and the enemy's
    // shields stay at 50.
    const struct {
        bool torpedos;
        int16_t energy;
        bool fires;
    } cases[] = {{true, 7, true}, {true, 6, false}, {false, 2, true}, {false, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.torpedos ? "torpedos" : "lasers") + " with " + std::to_string(c.energy));
        Fight f("<space>");
        f.s().energy = c.energy;
        EXPECT_EQ(f.step([&](space4::Game& g) { return g.fireWeapon(c.torpedos); }), EncounterStep::Volley);
        const std::string launch = c.torpedos ? "TORPEDOS AWAY!" : "FIRING LASERS!";
        EXPECT_EQ(f.h.has(text(355, launch)), c.fires);
        EXPECT_EQ(f.h.has(text(355, "THERE IS NOT ENOUGH ENERGY FOR WEAPONS, SIR.")), !c.fires);
        EXPECT_EQ(f.s().energy, c.fires ? 0 : c.energy);
        EXPECT_EQ(f.s().enemyShields, c.fires ? 50 - (c.torpedos ? 35 : 10) : 50);
        // The key is awaited after a refusal too, so the message can be read before the enemy
        // answers.
        EXPECT_TRUE(f.h.has("key <space>"));
    }
}

TEST(Firing, ZorbainShieldsThenHullUnderTorpedos) {
    Fight f("<space*6>");
    f.s().enemyShields = 150, f.s().enemyHull = 200;
    std::vector<std::pair<int16_t, int16_t>> after;
    f.h.run([&](space4::Game& g) {
        // All six shots are fired in one run, so each starts from the state the one before it
        // left, and the script holds one space for each.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(g.fireWeapon(true), EncounterStep::Volley);
            after.emplace_back(g.state.enemyShields, g.state.enemyHull);
        }
    });
    // Each torpedo takes 35. The fifth brings the shields from 10 to -25 and in the same shot the
    // hull from 200 to 165; the sixth leaves the shields at -25 and strikes only the hull. The
    // fifth prints both messages, which gives five deflections and two penetrations from six
    // shots.
    const std::vector<std::pair<int16_t, int16_t>> expected = {{115, 200}, {80, 200},  {45, 200},
                                                               {10, 200},  {-25, 165}, {-25, 130}};
    EXPECT_EQ(after, expected);
    EXPECT_EQ(count(f.h, text(355, "TORPEDOS WERE DEFLECTED BY SHIELDS, SIR!")), 5);
    EXPECT_EQ(count(f.h, text(355, "THE TORPEDOS HAVE PENETRATED THE SHIELDS, THE SHIP IS DAMAGED, SIR!")),
              2);
    EXPECT_EQ(f.s().energy, 100 - 6 * 7);
}

TEST(Firing, ShotThatBreaksTheShieldsStrikesTheHullInFull) {
    Fight f("<space>");
    // Lasers of power 10 against shields of 5: the shields end at -5, and the hull loses the full
    // 10 (100 to 90), not just the 5 that were left over.
    f.s().enemyShields = 5;
    f.s().soundMode = 2;
    f.step([](space4::Game& g) { return g.fireWeapon(false); });
    EXPECT_EQ(f.s().enemyShields, -5);
    EXPECT_EQ(f.s().enemyHull, 90);
    const long launch = f.h.find(text(355, "FIRING LASERS!"));
    // find() gives a negative index when the line is missing, so this must hold before the lines
    // after it are looked up.
    ASSERT_GE(launch, 0);
    EXPECT_EQ(f.h.lines[size_t(launch) + 1], "music laser.mdi");
    EXPECT_EQ(f.h.lines[size_t(launch) + 2], text(355, "LASERS DEFLECTED BY SHIELDS, SIR!"));
    EXPECT_EQ(f.h.lines[size_t(launch) + 3],
              text(355, "LASERS PENETRATED SHIELDS, THEIR SHIP IS DAMAGED, SIR!"));
}

TEST(Firing, TheDestroyingShotIsNotPaidForAndNoKeyIsAwaited) {
    for (bool torpedos : {false, true}) {
        Fight f("");  // a key wait would end the run
        // With a hull of 10 the laser shot ends at exactly 0 and the torpedo shot below it, so the
        // test also shows that 0 already counts as destroyed. Energy stays at 50 because the price
        // is not taken on this path.
        f.s().energy = 50, f.s().enemyShields = 0, f.s().enemyHull = 10;
        EXPECT_EQ(f.step([&](space4::Game& g) { return g.fireWeapon(torpedos); }), EncounterStep::Destroyed);
        EXPECT_EQ(f.s().energy, 50);
        EXPECT_LE(f.s().enemyHull, 0);
    }
}

// --- recharging ---

TEST(Recharge, Needs45AndIsNotAnsweredByAVolley) {
    // 45 is just enough and leaves 0, while 44 changes nothing. The last row starts above the
    // value a recharge sets: with the upgrade and shields of 300, recharging lowers them to 200.
    const struct {
        int16_t energy, shieldsBefore, shieldUpgrade;
        bool recharges;
    } cases[] = {{45, 60, 0, true}, {44, 60, 0, false}, {100, 300, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energy);
        Fight f("<space>");
        f.s().energy = c.energy, f.s().shields = c.shieldsBefore, f.s().shieldUpgrade = c.shieldUpgrade;
        f.s().soundMode = 2;
        // The step is CombatMenu after a refusal as well, so neither outcome gives the enemy a
        // turn.
        EXPECT_EQ(f.step([](space4::Game& g) { return g.rechargeShields(); }), EncounterStep::CombatMenu);
        EXPECT_EQ(f.s().shields, c.recharges ? 200 : c.shieldsBefore);  // 200 also after an upgrade
        EXPECT_EQ(f.s().energy, c.recharges ? c.energy - 45 : c.energy);
        EXPECT_EQ(f.h.has(text(355, "SHIELDS RECHARGED TO 100 PERCENT, SIR!")), c.recharges);
        EXPECT_EQ(f.h.has("music shield.mdi"), c.recharges);
        EXPECT_EQ(f.h.has(text(355, "THERE IS NOT ENOUGH ENERGY TO RECHARGE THE SHIELDS!")), !c.recharges);
    }
}

// --- evasive manoeuvres ---

TEST(Manoeuvres, NineInTwelvePrepareForTheVolleyThreeGetAway) {
    for (bool away : {false, true}) {
        SCOPED_TRACE(away);
        Fight f("<space> <space>");
        f.s().shields = 30, f.s().energy = 10, f.s().hull = 150;
        // Looks for a seed whose first draw gives the outcome wanted. The draw has twelve values
        // from 0 to 11, of which 0, 1 and 2 mean escape. The condition has to mirror the draw the
        // manoeuvre makes; if that changes, this must change with it.
        f.h.game->random().seed(seedFor([&](Draws& d) { return (d.roll(12, 0) <= 2) == away; }));
        f.h.run([&](space4::Game& g) {
            const EncounterStep next = g.evasiveManoeuvres();
            EXPECT_EQ(next, away ? EncounterStep::Over : EncounterStep::Volley);
            // The volley runs inside the same run, directly after the manoeuvre, because the
            // manoeuvre only prepares the miss and the volley is what shows it: shields and energy
            // keep their 30 and 10.
            if (next == EncounterStep::Volley) {
                EXPECT_EQ(g.enemyVolley(), EncounterStep::CombatMenu);
            }
        });
        // Getting away restores shields and energy, here from 30 to 200 and from 10 to 100, but
        // the hull stays at 150 in both outcomes.
        if (away) {
            EXPECT_TRUE(f.h.has(text(355, "WE HAVE EVADED THE SHIP, SIR!")));
            EXPECT_EQ(f.s().shields, 200);
            EXPECT_EQ(f.s().energy, 100);
            EXPECT_EQ(f.h.texts().back(), text(355, "PRESS SPACEBAR FOR NAVIGATION SCREEN. "));
        } else {
            EXPECT_TRUE(f.h.has(text(355, "PREPARING TO EVADE ENEMY ATTACK, SIR!")));
            EXPECT_TRUE(f.h.has(text(375, "EVASIVE MANEUVERS!")));
            EXPECT_TRUE(f.h.has(text(395, "THEY MISSED US SIR!")));
            EXPECT_EQ(f.s().shields, 30);  // the volley missed
            EXPECT_EQ(f.s().energy, 10);
        }
        EXPECT_EQ(f.s().hull, 150);
    }
}

TEST(Manoeuvres, EvadingLastsOneVolley) {
    Fight f("");
    // Sets the flag as a manoeuvre before would have left it. The menu must clear it before it
    // waits for an order, or the next volley would miss too. With an empty script the run ends in
    // that wait.
    f.s().evading = 1;
    std::string end;
    f.step([](space4::Game& g) { return g.combatMenu(); }, &end);
    EXPECT_EQ(end, "script");  // left waiting for an order
    EXPECT_EQ(f.s().evading, 0);
}

// --- the enemy's volley ---

TEST(Volley, ShieldsFirstThenTheHullWithWarnings) {
    const std::string major = "WE ARE SUFFERING MAJOR DAMAGE, HULLS AND ENGINES ARE WARPING! ";
    const std::string near = "ALL MAJOR SECTIONS DESTROYED, THE SHIP IS NEAR TOTAL DESTRUCTION!";
    // A volley takes its damage from the shields first. If they end at 0 or below, the hull takes
    // the full damage as well: 25 - 25 = 0 costs the hull 25. Shields below 0 are put back to 0,
    // except when the ship is lost, where -25 remains. The major warning appears at a hull of 70,
    // even if the shields held, and the second one joins it at 20.
    const struct {
        int16_t shields, hull, damage;
        int16_t shieldsAfter, hullAfter;
        bool gone;
        std::vector<std::string> line3;  // at y = 395, in order
        EncounterStep next;
    } cases[] = {
        {200, 200, 25, 175, 200, false, {}, EncounterStep::CombatMenu},
        {25, 200, 25, 0, 175, true, {}, EncounterStep::CombatMenu},         // exactly 0 breaks through
        {200, 70, 10, 190, 70, false, {major}, EncounterStep::CombatMenu},  // shields held
        {0, 95, 25, 0, 70, true, {major}, EncounterStep::CombatMenu},
        {0, 45, 25, 0, 20, true, {major, near}, EncounterStep::CombatMenu},
        {0, 71, 1, 0, 70, true, {major}, EncounterStep::CombatMenu},
        {0, 25, 25, -25, 0, true, {major, near}, EncounterStep::ShipLost},  // no bars, no key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("shields " + std::to_string(c.shields) + " hull " + std::to_string(c.hull));
        // A lost ship gets no key in its script, so any key wait on that path would end the run
        // early and fail the check in step().
        Fight f(c.next == EncounterStep::ShipLost ? "" : "<space>");
        f.s().shields = c.shields, f.s().hull = c.hull, f.s().enemyDamage = c.damage;
        EXPECT_EQ(f.step([](space4::Game& g) { return g.enemyVolley(); }), c.next);
        EXPECT_EQ(f.s().shields, c.shieldsAfter);
        EXPECT_EQ(f.s().hull, c.hullAfter);
        EXPECT_EQ(f.h.texts().front(), text(355, kVolleyTop));
        EXPECT_EQ(f.h.has(text(375, "OUR SHIELDS ARE GONE, WE ARE TAKING DAMAGE!")), c.gone);
        EXPECT_EQ(f.h.has(text(375, "OUR SHIELDS HAVE WITHSTOOD THE ATTACK, SIR!")), !c.gone);
        std::vector<std::string> line3;
        // Collects every text at column 25 of row 395, in order and in any colour. Comparing the
        // whole list catches a warning too many as well as a missing one.
        for (const auto& t : f.h.texts())
            if (t.rfind("text 25 395 ", 0) == 0) line3.push_back(t);
        std::vector<std::string> expected;
        for (const auto& s : c.line3) expected.push_back(text(395, s));
        EXPECT_EQ(line3, expected);
    }
}

TEST(Volley, BreakingThroughFlashesTheScreenFromTheSavedPalette) {
    for (bool through : {false, true}) {
        SCOPED_TRACE(through);
        Fight f("<space>");
        auto& s = f.s();
        // A ramp of 0..63 instead of a single value, so that the dimmed palette differs clearly
        // from the saved one and a partial restore would show.
        for (size_t i = 0; i < s.screenPalette.size(); ++i) s.screenPalette[i] = uint8_t(i % 64);
        std::array<uint8_t, 768> dimmed;
        // The dimmed value is rounded down: 63 becomes 50 and 10 becomes 8. The probe compares all
        // 768 bytes, so the rounding here must match the game's exactly.
        for (size_t i = 0; i < dimmed.size(); ++i) dimmed[i] = uint8_t(s.screenPalette[i] * 206 / 256);
        // Damage of 10 takes shields of 10 to 0, which breaks through, and shields of 11 to 1,
        // which holds; the two runs differ by a single point.
        s.shields = through ? 10 : 11, s.enemyDamage = 10;
        platform::Nanos dimFrom = -1, dimTo = -1;
        // Samples the display palette every millisecond and keeps the first and the last time it
        // was dimmed. A start of -1 means that it was never seen, which is what the run with
        // holding shields expects.
        Probe probe(f.h.pc->machine, 0, platform::kMillisecond, [&](platform::Nanos t) {
            if (f.h.game->gfx().frame().palette != dimmed) return;
            if (dimFrom < 0) dimFrom = t;
            dimTo = t;
        });
        f.step([](space4::Game& g) { return g.enemyVolley(); });
        if (through) {
            const auto saved = s.screenPalette;
            EXPECT_EQ(f.h.game->gfx().frame().palette, saved);  // put back whole
            ASSERT_GE(dimFrom, 0);
            // 15 retraces are a quarter of a second. The two retraces allowed either way cover the
            // waits for a retrace and the probe's coarse steps.
            EXPECT_NEAR(seconds(dimTo - dimFrom), 15 * kRetrace, 2 * kRetrace);
        } else {
            EXPECT_LT(dimFrom, 0);
        }
    }
}

// --- the combat menu's two waits ---

TEST(CombatMenu, HesitatingGainsFiveEnergyOnceAtThe999thPoll) {
    // The gain stops at 100: 90 becomes 95, but 97 becomes 100 and not 102. The music is stopped
    // only in the rows that end at 100, including the one that was full from the start.
    const struct {
        int16_t energy, after;
        bool stopsMusic;
    } cases[] = {{90, 95, false}, {97, 100, true}, {100, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energy);
        Fight f("<wait 60> l");
        f.s().energy = c.energy;
        // FirstPoll recognises the start of the menu's loop by the count leaving 0, so it has to
        // be 0 before the menu begins.
        f.s().keyPollCount = 0;
        FirstPoll first(f.h.pc->machine, f.s().keyPollCount);
        const platform::Nanos t0 = f.h.clock.now();
        platform::Nanos gain = -1;
        Probe probe(f.h.pc->machine, t0, 100 * platform::kMicrosecond, [&](platform::Nanos t) {
            // Energy alone is not enough to time the event: at 100 it does not change, and the
            // stopped music is the only sign.
            if (gain < 0 && (f.s().energy != c.energy || f.h.has("stopmusic"))) gain = t;
        });
        EXPECT_EQ(f.step([](space4::Game& g) { return g.combatMenu(); }), EncounterStep::Lasers);
        EXPECT_EQ(f.s().energy, c.after);
        EXPECT_EQ(f.h.has("stopmusic"), c.stopsMusic);
        // The wait went on beyond the 999th poll, so together with the energy above this shows
        // that the gain is not repeated on later polls.
        EXPECT_GT(f.s().keyPollCount, 1000);
        if (c.after != c.energy || c.stopsMusic) {
            ASSERT_GE(gain, 0);
            EXPECT_NEAR(seconds(gain - first.at), 999 * seconds(kPass), seconds(2 * kPass));
        }
    }
}

TEST(CombatMenu, AQuickOrderGainsNothing) {
    Fight f("l");
    f.s().energy = 90;
    EXPECT_EQ(f.step([](space4::Game& g) { return g.combatMenu(); }), EncounterStep::Lasers);
    EXPECT_EQ(f.s().energy, 90);
    EXPECT_LT(f.s().keyPollCount, 1000);
}

TEST(CombatMenu, EnemyFiresAtThe15999thPollWithAFreshCount) {
    // The script's wait is longer than the menu's patience, so the order comes too late and the
    // enemy fires first.
    Fight f("<wait 700> l");
    f.s().energy = 50;
    f.s().keyPollCount = 0;
    FirstPoll first(f.h.pc->machine, f.s().keyPollCount);
    EXPECT_EQ(f.step([](space4::Game& g) { return g.combatMenu(); }), EncounterStep::Volley);
    // The run ends as soon as the menu hands over, so the clock still shows the moment of the last
    // poll: 15999 passes, about 8 seconds, after the first.
    EXPECT_NEAR(seconds(f.h.clock.now() - first.at), 15999 * seconds(kPass), seconds(kPass));
    EXPECT_EQ(f.s().keyPollCount, 1);
    EXPECT_EQ(f.s().energy, 55);  // the gain came once
}

TEST(CombatMenu, KeyOfThePassThatReachesTheCountIsLost) {
    // A key put into the buffer during pass n's read is taken by pass n + 1.
    const struct {
        int takenAtPass;
        EncounterStep next;
    } cases[] = {{15998, EncounterStep::Lasers}, {15999, EncounterStep::Volley}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.takenAtPass);
        // The key that matters is pushed by the probe below. The script's own x is held back by
        // the long wait, so it cannot be mistaken for it.
        Fight f("<wait 700> x");
        // Pushed while the read of pass n - 1 lasts, once the menu is drawn and counting.
        f.s().keyPollCount = 0;
        bool pushed = false;
        // Ten samples in each pass make sure that the one pass with the wanted count is seen, and
        // the flag keeps the key from being pushed more than once during it.
        Probe probe(f.h.pc->machine, 0, kPass / 10, [&](platform::Nanos) {
            if (!pushed && f.s().keyPollCount == c.takenAtPass - 1) {
                f.h.pc->dos.keyBuffer().push("l");
                pushed = true;
            }
        });
        EXPECT_EQ(f.step([](space4::Game& g) { return g.combatMenu(); }), c.next);
        // The key was read in both cases; on the last pass it is taken from the buffer but not
        // obeyed.
        EXPECT_EQ(f.s().lastKey, "l");
    }
}

// --- whole fights ---

TEST(Victory, ExplosionThenShieldsAndEnergyBackButNotTheHull) {
    // XILM HAGA: shields 80, hull 40; four torpedos of 35 destroy it.
    GameHarness h("a p <space> <space> p <space> <space> p <space> <space> p <space>", options());
    // The torpedos take the shields from 80 to 45, 10 and -25; the third also brings the hull from
    // 40 to 5, and the fourth destroys it. The first three need two spaces each, one after the
    // shot and one after the volley. The fourth gets no volley, and its single space answers the
    // navigation prompt.
    h.prepareShipView();
    auto& s = h.game->state;
    s.hull = 150, s.shieldUpgrade = 1, s.soundMode = 2;
    h.game->random().seed(seedForRace(XilmHaga));
    std::vector<std::pair<std::string, platform::Nanos>> shown;
    Probe probe(h.pc->machine, 0, platform::kMillisecond, [&](platform::Nanos t) {
        // Adds an entry only when the picture's name changes, so the time kept is the first
        // millisecond step at which that picture was seen.
        if (shown.empty() || shown.back().first != s.pictureName) shown.emplace_back(s.pictureName, t);
    });
    EXPECT_EQ(h.run([](space4::Game& g) { g.startEncounter(); }), "returned");
    EXPECT_EQ(count(h, text(355, kVolleyTop)), 3);
    const long boom = h.find("voice explode3.voc");
    ASSERT_GE(boom, 0);
    EXPECT_EQ(h.lines[size_t(boom) + 1], "picture exp.pcx 160 20");
    EXPECT_EQ(h.lines[size_t(boom) + 2], "picture exp2.pcx 160 20");
    EXPECT_EQ(h.lines[size_t(boom) + 3], "picture space.pcx 160 20");
    EXPECT_EQ(h.lines[size_t(boom) + 4], text(355, "SIR! THE SHIP HAS BEEN DESTROYED! WE HAVE WON!"));
    EXPECT_EQ(h.texts().back(), text(355, "PRESS SPACEBAR FOR NAVIGATION SCREEN. "));
    EXPECT_EQ(s.shields, 200);  // not the upgraded 300
    EXPECT_EQ(s.energy, 100);
    EXPECT_EQ(s.hull, 150);
    EXPECT_EQ(s.mapView, 1);

    auto at = [&](const std::string& name) {
        for (const auto& [n, t] : shown)
            if (n == name) return seconds(t);
        // A lambda that returns a value cannot use ASSERT, so a missing picture is recorded as a
        // failure and 0 stands in for its time.
        ADD_FAILURE() << name << " never shown";
        return 0.0;
    };
    // Each picture's palette write waits for a retrace of its own, and its rows take their
    // drawing time before the pause is counted.
    auto drawing = [&](const char* name) {
        int16_t w = 0, hgt = 0, colours = 0;
        std::array<uint8_t, 768> palette{};
        // Asks for the picture's real size, so the expected drawing time follows the data file:
        // width times height times the cost of a pixel, in seconds.
        h.pc->graphics.pcxInfo(name, w, hgt, colours, palette);
        return double(w * hgt * platform::kRowPixelCost) / double(platform::kSecond);
    };
    EXPECT_NEAR(at("exp2.pcx") - at("exp.pcx"), 25.5 * kRetrace + drawing("exp.pcx"), kRetrace);
    EXPECT_NEAR(at("space.pcx") - at("exp2.pcx"), 55.5 * kRetrace + drawing("exp2.pcx"), kRetrace);
}

TEST(LongFight, ThousandsOfTurnsRunInConstantStack) {
    // MIMMIMIAM (damage 8) against lasers of power 0: nobody wins. Each turn waits past the
    // menu's 999th poll for 5 energy; fifteen laser turns, each answered by a volley, and then a
    // recharge keep the shields up for ever.
    constexpr int kTurns = 5000;
    std::string keys = "a";
    // Every sixteenth turn recharges and needs one space, as no volley follows; a laser turn needs
    // two. Sixteen waits bring 80 energy, while fifteen shots at 2 and one recharge at 45 cost 75,
    // so it never runs out. Fifteen volleys of 8 take 120 from shields of 200, so they never
    // break.
    for (int turn = 0; turn < kTurns; ++turn)
        keys += turn % 16 == 15 ? " <wait 34> r <space>" : " <wait 34> l <space> <space>";
    GameHarness h(keys, options());
    h.prepareShipView();
    h.game->state.laserPower = 0;
    h.game->random().seed(seedForRace(Mimmimiam));

    // The deepest frame seen from inside the machine's waits, in the first turns and overall.
    constexpr size_t kEarlyLines = 5000;  // about the first 500 turns
    // On a stack that grows downwards the deepest frame has the lowest address, so both values
    // start at the maximum and only fall. The early one stops changing once the trace has 5000
    // lines and is then the mark to compare with.
    uintptr_t deepestEarly = UINTPTR_MAX, deepest = UINTPTR_MAX;
    Probe probe(h.pc->machine, 0, 5 * platform::kMillisecond, [&](platform::Nanos) {
        const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        deepest = std::min(deepest, frame);
        if (h.lines.size() < kEarlyLines) deepestEarly = deepest;
    });
    // Ending with "script" is the expected result: nobody won, and the game was still waiting for
    // a key when all the turns had been played.
    EXPECT_EQ(h.run([](space4::Game& g) { g.startEncounter(); }), "script");

    const long volleys = count(h, text(355, kVolleyTop));
    // 5000 / 16 gives 312 recharges, which leaves 4688 laser turns with one volley each.
    EXPECT_EQ(volleys, kTurns - kTurns / 16);
    EXPECT_EQ(count(h, text(355, "SHIELDS RECHARGED TO 100 PERCENT, SIR!")), kTurns / 16);
    // An untouched hull shows that the shields held through every volley, so the fight ran the way
    // the script was planned.
    EXPECT_EQ(h.game->state.hull, 200);
    // Without an early sample the difference below would be taken from the starting maximum and
    // mean nothing.
    ASSERT_NE(deepestEarly, UINTPTR_MAX);
    RecordProperty("stack_growth_bytes", std::to_string(deepestEarly - deepest));
    // The limit is for the whole fight, not for a turn. If each turn left even 16 bytes on the
    // stack, the roughly 4500 later turns would add about 72000, far beyond 1024.
    EXPECT_LT(deepestEarly - deepest, 1024u)
        << "the stack grew by " << (deepestEarly - deepest) << " bytes over " << kTurns << " turns";
}

}  // namespace
}  // namespace combat_tests
