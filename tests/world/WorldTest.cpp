// Random space events, star bases, the quest planets and the derelict, each run alone in the
// ship's view with the rolls it draws forced through the seed of the game's generator.
#include <gtest/gtest.h>

#include <functional>

#include "../harness/GameHarness.h"

namespace {

using space4::GameState;
using testing_support::GameHarness;

// A seed whose first draw, as randomInt(n, offset) takes it, gives want.
uint64_t seedGiving(int16_t n, int16_t offset, int16_t want) {
    // Seeds are tried upwards from 0, so the same arguments give the same seed on each run. There
    // is no upper limit: a want that the formula cannot produce, such as 0 with offset 1, would
    // keep the loop running forever, so callers must ask for a reachable value.
    for (uint64_t s = 0;; ++s) {
        // A new generator for each candidate, so the draw tested below is the first one after
        // seeding. The tests rely on this by seeding the game's generator as the last step before
        // the run.
        space4::Random r;
        r.seed(s);
        // The sum is cut to a whole number after the offset is added. With n 9 and offset 1, want
        // 4 needs a draw for which real() * 9 + 1 lies from 4 up to but not including 5, which is
        // a real() from 3/9 up to 4/9.
        if (int16_t(int(r.real() * n + offset)) == want) return s;
    }
}

// The expected line is built by the harness, in the same form as its recorded lines, so the tests
// can compare whole strings: position, both colours and the wording, trailing blanks included.
std::string line(int y, int fg, const std::string& s) { return GameHarness::textLine(25, y, fg, 240, s); }
// Colour 252 marks space events, star bases and the navigation hint. Planets and the derelict use
// 250, so a text in the wrong one of the two fails the comparison.
std::string message(int y, const std::string& s) { return line(y, 252, s); }
std::string planetText(int y, const std::string& s) { return line(y, 250, s); }
// This is the last text of a visit that comes back to its caller, which is why the tests look for
// it at the end. The winning path ends without it.
const std::string kHint = message(355, "PRESS SPACEBAR FOR NAVIGATION SCREEN. ");

// The harness does not exist until start() has run, so s() and run() must not be used before it.
// Tests that loop over cases call start() for every case, so that no values or recorded lines
// carry over from the case before.
class World : public ::testing::Test {
protected:
    // The keys are a script that is used up by the waits of the game. When a wait finds no key
    // left, the run ends with "script" instead of "returned", so the number of keys given also
    // checks how often the code waits.
    void start(const std::string& keys) {
        // The assignment destroys the harness of the previous case together with its game, so a
        // reference taken from s() before this call is no longer valid.
        h = std::make_unique<GameHarness>(keys);
        h->prepareShipView();
    }
    GameState& s() { return h->game->state; }
    template <class F>
    std::string run(F&& f) {
        // The result says how the run ended: "returned" when the function came back, "script" when
        // the keys ran out, "win" when the game was won.
        return h->run(std::forward<F>(f));
    }
    std::unique_ptr<GameHarness> h;
};

// --- random space events ---

struct EventCase {
    // The value the first roll must give, from 1 to 9. It is turned into a seed by seedGiving(9,
    // 1, event).
    int16_t event;
    const char* message;
    // hull, fuel, laserPower, torpedoPower before and after
    int16_t before[4];
    // Same order as before. The whole set is compared, so a value that an event leaves alone has
    // to be repeated here.
    int16_t after[4];
};

// Changes go below zero without a stop: event 4 takes 30 from fuel 15 and leaves -15. The last
// three rows cross the ends of the 16-bit range: hull -32766 - 5 = -32771 becomes 32765, fuel
// -32760 - 20 = -32780 becomes 32756, and lasers 32766 + 3 = 32769 become -32767.
const EventCase kEventCases[] = {
    {1,
     "WE HAVE HIT AN UNCHARTED ASTEROID FIELD.  THERE IS DAMAGE TO THE SHIP.",
     {200, 1000, 10, 35},
     {195, 1000, 10, 35}},
    {2,
     "WE ARE IN AN ELECTRICAL STORM, OUR LASERS HAVE SHORTED OUT!",
     {200, 1000, 16, 35},
     {200, 1000, 3, 35}},
    {3,
     "AN ENERGY LEECH HAS GOT US. IT TOOK SOME OF OUR FUEL, SIR!",
     {200, 1000, 10, 35},
     {200, 980, 10, 35}},
    {4, "UNSEEN WORMHOLE! WE MUST RE-MANEUVER, FUEL HAS BEEN LOST.", {200, 15, 10, 35}, {200, -15, 10, 35}},
    {5,
     "A SPY SNUCK ABOARD AND HAS RENDERED OUR PLASMA TORPEDOS USELESS.",
     {200, 1000, 10, 45},
     {200, 1000, 10, 3}},
    {6, "A REACTOR HAS EXPLODED SIR, 3 INJURED.  FUEL WAS LOST!", {200, 1000, 10, 35}, {200, 990, 10, 35}},
    {7, "SIR, ENGINEER YORKA HAS FOUND A WAY TO OPTIMIZE LASERS.", {200, 1000, 13, 35}, {200, 1000, 16, 35}},
    {8,
     "ACCIDENT IN WEAPONS CONTROL, THE TORPEDO WEAPON IS DAMAGED.",
     {200, 1000, 10, 2},
     {200, 1000, 10, -3}},
    {9,
     "A SOLAR FLARE CAUGHT US OFF GUARD, WEAPONS ARE PERMANENTLY DAMAGED!",
     {200, 1000, 12, 45},
     {200, 1000, 1, 1}},
    // 16-bit arithmetic, wrapping and without limits.
    {1,
     "WE HAVE HIT AN UNCHARTED ASTEROID FIELD.  THERE IS DAMAGE TO THE SHIP.",
     {-32766, 1000, 10, 35},
     {32765, 1000, 10, 35}},
    {3,
     "AN ENERGY LEECH HAS GOT US. IT TOOK SOME OF OUR FUEL, SIR!",
     {200, -32760, 10, 35},
     {200, 32756, 10, 35}},
    {7,
     "SIR, ENGINEER YORKA HAS FOUND A WAY TO OPTIMIZE LASERS.",
     {200, 1000, 32766, 35},
     {200, 1000, -32767, 35}},
};

TEST_F(World, EachSpaceEventTellsItsLineAndChangesItsValues) {
    for (const EventCase& c : kEventCases) {
        SCOPED_TRACE(c.event);
        start("<space>");
        s().hull = c.before[0], s().fuel = c.before[1], s().laserPower = c.before[2],
        s().torpedoPower = c.before[3];
        // These three values take no part in the table. They are set here so that the checks after
        // the run can show that the event left them alone.
        s().food = 777, s().shields = 150, s().energy = 60;
        // Seeding comes after start() and the assignments, so no draw made during the preparation
        // can use up the forced roll.
        h->game->random().seed(seedGiving(9, 1, c.event));
        ASSERT_EQ(run([](space4::Game& g) { g.runSpaceEvent(); }), "returned");
        // Shows that the forced roll really reached the game. If this fails, the game draws its
        // event in another way than seedGiving assumes, and the value checks below say little.
        EXPECT_EQ(s().randomRoll, c.event);
        EXPECT_EQ(s().hull, c.after[0]);
        EXPECT_EQ(s().fuel, c.after[1]);
        EXPECT_EQ(s().laserPower, c.after[2]);
        EXPECT_EQ(s().torpedoPower, c.after[3]);
        EXPECT_EQ(s().food, 777);
        EXPECT_EQ(s().shields, 150);
        EXPECT_EQ(s().energy, 60);
        const auto texts = h->texts();
        // An assertion, not an expectation, because the two lines below index into the list. It
        // also shows that the event writes nothing besides its line and the hint.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], message(355, c.message));
        EXPECT_EQ(texts[1], kHint);
        EXPECT_EQ(s().mapView, 1);
    }
}

TEST_F(World, ASpaceEventOnTheMapSwitchesToTheShipsView) {
    start("<space>");
    s().mapView = 0;
    h->game->random().seed(seedGiving(9, 1, 4));
    ASSERT_EQ(run([](space4::Game& g) { g.runSpaceEvent(); }), "returned");
    // find gives the position of a recorded line, negative when there is none. The panel must come
    // first, since it is drawn over the whole screen and would cover a text written earlier.
    const long panel = h->find("picture instr.pcx");
    const long event = h->find("text 25 355 252 240 \"UNSEEN WORMHOLE!");
    ASSERT_GE(panel, 0);
    // A missing event line gives a negative position and fails here too, so it needs no check of
    // its own.
    EXPECT_GT(event, panel);
    EXPECT_EQ(s().mapView, 1);
    EXPECT_EQ(h->lines.back(), kHint);
}

// --- star bases ---

const std::vector<std::string> kBaseVisitTexts = {
    message(355, "WELCOME TO THE STARBASE. YOU AND YOUR CREW CAN "),
    message(375, "RELAX WHILE WE MAKE THE NECESSARY REPAIRS AND REPLENISH"),
    message(395, "YOUR FOOD, FUEL, AND ENERGY."),
    message(355, "REPAIRING SHIP...    "),
    message(355, "REFUELING...     "),
    message(355, "RESUPPLYING...     "),
    message(355, "DONE. YOU ARE FREE TO CONTINUE YOUR MISSION."),
};

TEST_F(World, AStarBaseWithoutAnOfferRestoresAndWaitsTwice) {
    // The roll runs from 1 to 50 and the offers take 1 to 8. So 9 is the first roll without an
    // offer and 50 the last one possible.
    for (int16_t roll : {9, 30, 50}) {
        SCOPED_TRACE(roll);
        start("<space> <space>");  // exactly the two waits: an offer would run out of keys
        // Fuel and food start above the normal 1000, at the amounts that offers 4 and 7 hand out.
        // The visit sets them back to 1000 rather than only filling them up, so such a bonus is
        // lost at the next base. Speed is not touched.
        s().fuel = 5000, s().food = 9000, s().hull = 12, s().speed = 2;
        h->game->random().seed(seedGiving(50, 1, roll));
        ASSERT_EQ(run([](space4::Game& g) { g.visitStarBase(); }), "returned");
        EXPECT_EQ(s().fuel, 1000);
        EXPECT_EQ(s().food, 1000);
        EXPECT_EQ(s().hull, 200);
        EXPECT_EQ(s().speed, 2);
        auto expected = kBaseVisitTexts;
        expected.push_back(kHint);
        // Comparing the whole list also shows that no offer line slipped in between the last
        // repair line and the hint.
        EXPECT_EQ(h->texts(), expected);
        EXPECT_TRUE(h->has("picture base.pcx 160 20"));
    }
}

TEST_F(World, AStarBaseRestoresTheTorpedosOnlyWithWeakLasers) {
    struct Case {
        int16_t laser, torpedo, laserAfter, torpedoAfter;
    };
    // Lasers below 10 are raised to 10, and only then are the torpedos looked at: 3 or -20 becomes
    // 35, while 50 stays 50. With lasers at 10 or 13 the torpedos stay at 3, however low that is.
    // The 9 and 10 rows pin the limit from both sides.
    const Case cases[] = {{3, 3, 10, 35}, {13, 3, 13, 3},  {1, 1, 10, 35},
                          {10, 3, 10, 3}, {9, 50, 10, 50}, {-500, -20, 10, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.laser << "/" << c.torpedo);
        start("<space> <space>");
        s().laserPower = c.laser, s().torpedoPower = c.torpedo;
        // Roll 20 brings no offer, so the values checked below come from the repair alone.
        h->game->random().seed(seedGiving(50, 1, 20));
        ASSERT_EQ(run([](space4::Game& g) { g.visitStarBase(); }), "returned");
        EXPECT_EQ(s().laserPower, c.laserAfter);
        EXPECT_EQ(s().torpedoPower, c.torpedoAfter);
    }
}

TEST_F(World, EachStarBaseOfferShowsItsLineAndTakesEffect) {
    struct Case {
        int16_t roll;
        const char* message;
        // The repair runs before the offer. In the first case lasers of 3 are raised to 10 by the
        // repair and stand at 12 after the offer.
        int16_t laser, torpedo;  // before the visit
        // Left empty for the two offers that only give coordinates. The loop then checks that the
        // values are those of a plain visit.
        std::function<void(const GameState&)> check;
    };
    // An offer can also lower a value: torpedos of 50 pass the repair unchanged, because the
    // lasers are at 10, and the upgrade leaves them at 45.
    const Case cases[] = {
        {1, "NEW TECHNOLOGY HAS OPTIMIZED YOUR LASERS.", 3, 35,
         [](const GameState& g) { EXPECT_EQ(g.laserPower, 12); }},
        {2, "WE HAVE UPGRADED YOUR TORPEDOS FOR MAXIMUM POWER.", 10, 50,
         [](const GameState& g) { EXPECT_EQ(g.torpedoPower, 45); }},
        {3, "NEW IMPROVEMENTS HAVE BEEN MADE IN SHIELDS. YOUR SHIELDS ARE MAXIMIZED.", 10, 35,
         [](const GameState& g) { EXPECT_EQ(g.shieldUpgrade, 1); }},
        {4, "WE HAVE GIVEN YOUR SHIP EXPERIMENTAL FUEL, YOU CAN MAKE A LONGER TRIP.", 10, 35,
         [](const GameState& g) { EXPECT_EQ(g.fuel, 5000); }},
        {5, "ONE OF OUR DISTANCE PROBES PICKED UP THE DURALG SHIP AT X:588 Y:814", 10, 35, nullptr},
        {6, "OUR EXPLORATION CREWS HAVE FOUND A LOST DURALG PLANET AT X:755 Y:688", 10, 35, nullptr},
        {7, "A NEW SUPPLEMENT HAS BEEN MADE MAKING FOOD SMALLER AND MORE NOURISHING.", 10, 35,
         [](const GameState& g) { EXPECT_EQ(g.food, 9000); }},
        {8, "YOUR STAR DRIVE HAS BEEN OPTIMIZED SPEED HAS BEEN INCREASED.", 10, 35,
         [](const GameState& g) { EXPECT_EQ(g.speed, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        // One key more than a visit without an offer, because the offer line has a wait of its
        // own.
        start("<space> <space> <space>");
        s().laserPower = c.laser, s().torpedoPower = c.torpedo;
        h->game->random().seed(seedGiving(50, 1, c.roll));
        ASSERT_EQ(run([](space4::Game& g) { g.visitStarBase(); }), "returned");
        auto expected = kBaseVisitTexts;
        expected.push_back(message(355, c.message));
        expected.push_back(kHint);
        EXPECT_EQ(h->texts(), expected);
        if (c.check) {
            c.check(s());
        } else {  // a hint changes nothing
            // The hint cases begin with lasers 10 and torpedos 35, which the repair does not
            // change. Fuel and food are at 1000 from the repair, and speed 2 and no shield upgrade
            // are what start() leaves.
            EXPECT_EQ(s().laserPower, 10);
            EXPECT_EQ(s().torpedoPower, 35);
            EXPECT_EQ(s().fuel, 1000);
            EXPECT_EQ(s().food, 1000);
            EXPECT_EQ(s().speed, 2);
            EXPECT_EQ(s().shieldUpgrade, 0);
        }
    }
}

// --- planets ---

TEST_F(World, TalaTakesOnlyTheLetterOfTheSymbol) {
    struct Case {
        const char* key;
        bool right;
    };
    // The answer is the letter in either case. The symbol itself, "&", is refused although it
    // stands next to B in the list, and keys such as escape, an arrow or the space bar count as a
    // wrong answer rather than being ignored.
    const Case cases[] = {{"B", true},  {"b", true},      {"&", false},      {"A", false},
                          {"a", false}, {"<esc>", false}, {"<left>", false}, {"<space>", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The first key leaves the opening screen, the second is the answer and the third ends the
        // visit. A wrong key is not asked for again; if it were, the closing space would be taken
        // as another answer.
        start(std::string("<space> ") + c.key + " <space>");
        ASSERT_EQ(run([](space4::Game& g) { g.visitTala(); }), "returned");
        EXPECT_EQ(s().hasParchment, c.right ? 1 : 0);
        const auto texts = h->texts();
        // Guards the indexes up to 8 used below. The texts before the list of symbols are not
        // compared in this test.
        ASSERT_GE(texts.size(), 9u);
        EXPECT_EQ(texts[5], planetText(395, "A-@  B-&  C-*  D-^  E-%  F-+  G-#"));
        if (c.right) {
            EXPECT_EQ(texts[6], planetText(355, "YOU HAVE CHOSEN CORRECTLY! THE PRIESTS GIVE YOU DETAILED "));
            EXPECT_EQ(texts[7],
                      planetText(375, "INSTRUCTIONS ON HOW TO DEACTIVE THE ENERGY FIELD ON PARCHMENT."));
        } else {
            EXPECT_EQ(texts[6], planetText(355, "YOU HAVE CHOSEN INCORRECTLY OR GUESSED AGAIN."));
            EXPECT_EQ(texts[7], planetText(375, "THE PRIESTS BAN YOU FROM THE PLANET."));
        }
        EXPECT_EQ(texts[8], kHint);
    }
}

TEST_F(World, AWrongAnswerAtTalaKeepsAParchmentAlreadyHeld) {
    start("<space> c <space>");
    // The parchment is set beforehand because a wrong answer must leave the value alone. With 0 at
    // the start, code that cleared it would look the same.
    s().hasParchment = 1;
    ASSERT_EQ(run([](space4::Game& g) { g.visitTala(); }), "returned");
    EXPECT_EQ(s().hasParchment, 1);
}

TEST_F(World, CalmelaxOpensOnlyWithTheOrb) {
    // Any orb value but 0 counts as the orb held (a hand-edited saved game can hold 7).
    for (int16_t orb : {0, 1, 7, -1}) {
        SCOPED_TRACE(orb);
        start("<space> <space>");
        s().hasBlueOrb = orb;
        ASSERT_EQ(run([](space4::Game& g) { g.visitCalmelax(); }), "returned");
        EXPECT_EQ(s().hasBlueOrb, orb);  // the orb is not used up
        std::vector<std::string> expected = {
            planetText(355, "THIS IS THE PLANET CALMELAX. SENSORS INDICATE A STRUCTURE"),
            planetText(375, "UNDER THE EARTH. NO OTHER RUINS ARE ON THE PLANET. "),
            planetText(395, "YOU DIG TO THE STRUCTURE."),
            planetText(355, "THERE IS A SEALED ENTRANCE TO THE UNDERGROUND STRUCTURE."),
        };
        // Both ways share the four lines above. With the orb two more follow, at 375 and 395;
        // without it there is a single one at 395.
        if (orb != 0) {
            expected.push_back(
                planetText(375, "YOUR ARCHEOLOGIST PLACES THE ORB INTO AN OPENING AND IT OPENS. "));
            expected.push_back(
                planetText(395, "INSIDE YOUR CREW DECIPHERS THE LOCATION OF ANOTHER COLONY X:831 Y:566."));
        } else {
            expected.push_back(planetText(395, "YOUR CREW IS UNALBE TO GAIN ENTRANCE INSIDE."));
        }
        expected.push_back(kHint);
        EXPECT_EQ(h->texts(), expected);
        EXPECT_TRUE(h->has("picture PLANET2.PCX 160 20"));
    }
}

TEST_F(World, OiglamAndRibiaGiveTheirItemsWhileTheirLastScreenIsShown) {
    start("");  // no key: the run stops at the first wait
    // Ending with "script" freezes the game at the wait, so the checks see the state while the
    // text is still on screen. An orb given only after the key would still be missing here.
    ASSERT_EQ(run([](space4::Game& g) { g.visitOiglam(); }), "script");
    EXPECT_EQ(s().hasBlueOrb, 1);
    EXPECT_EQ(h->texts().back(), planetText(395, "OF THE PLANETS SURFACE YOU FIND BURIED A SMALL BLUE ORB."));

    start("<space> <space>");  // two screens read; the third is on screen
    ASSERT_EQ(run([](space4::Game& g) { g.visitRibia(); }), "script");
    EXPECT_EQ(s().hasRing, 1);
    EXPECT_EQ(h->texts().back(), planetText(395, "WHERE THE SHIP CAME FROM. COORDINATES X:941 Y:734."));
}

TEST_F(World, ThePlanetsOnTheMapShowTheShipsViewFirst) {
    // The derelict is in the list as well, since it writes in the planet colour and changes the
    // view in the same way.
    const std::function<void(space4::Game&)> visits[] = {
        [](space4::Game& g) { g.visitOiglam(); },      [](space4::Game& g) { g.visitCalmelax(); },
        [](space4::Game& g) { g.visitDesertWorld(); }, [](space4::Game& g) { g.visitRibia(); },
        [](space4::Game& g) { g.visitTala(); },        [](space4::Game& g) { g.visitDerelict(); }};
    for (const auto& visit : visits) {
        // Four keys are enough for the longest of these visits, and keys left over do no harm. At
        // Tala one of the spaces serves as a wrong answer, which still leads back to the caller.
        start("<space*4>");
        s().mapView = 0;
        ASSERT_EQ(run(visit), "returned");
        const long panel = h->find("picture instr.pcx");
        ASSERT_GE(panel, 0);
        // The search begins at the panel and matches only the position and colours, so one check
        // fits the first line of all six places.
        EXPECT_GT(h->find("text 25 355 250 240 ", panel), panel);
        EXPECT_EQ(s().mapView, 1);
        EXPECT_EQ(h->lines.back(), kHint);
    }
}

TEST_F(World, TheDesertWorldNamesRibia) {
    start("<space>");
    ASSERT_EQ(run([](space4::Game& g) { g.visitDesertWorld(); }), "returned");
    const std::vector<std::string> expected = {
        planetText(355, "YOU ARRIVE AT AN UNKNOWN DESERT WORLD. AMONGST THE SANDS"),
        planetText(375, "YOUR CREW DECIPHERS THAT ANOTHER SHIP CRASHED MANY AEONS AGO ON THE"),
        planetText(395, "PLANET RIBIA X:1022 Y:911 WHICH MIGHT HAVE A CLUE ABOUT THE DERELICT SHIP."), kHint};
    EXPECT_EQ(h->texts(), expected);
    EXPECT_TRUE(h->has("picture PLANET1.PCX 160 20"));
}

// --- the derelict and the win ---

const std::string kRingLine = planetText(355, "USING THE RING FROM THE PLANET RIBIA YOU OPEN THE SHIP.");
const std::string kNoEntry = planetText(375, "YOU HAVE NO WAY TO ENTER THE SHIP.");
const std::string kField =
    planetText(355, "THERE IS A STRANGE ENERGY FIELD INSIDE THE SHIP. FURTHER ENTRANCE IMPOSSIBLE!");
const std::string kInside =
    planetText(355, "USING THE PARCHMENT YOUR CREW DEACTIVES THE FIELD, AND YOU'RE IN!");

// These lines have their own place and colours, 9 on 0 from x 5, because they are shown after a
// change to graphics mode and not in the message area of the ship's view.
const std::vector<std::string> kClosingText = {
    GameHarness::textLine(5, 30, 9, 0,
                          "YOUR MISSION IS COMPLETE. A SUPERPOWERFUL WEAPON OF MASS DESTRUCTION WAS "),
    GameHarness::textLine(5, 60, 9, 0,
                          "FOUND AND IS CAREFULLY BEING ANALYZED BY STAR LEAGUE SCIENTISTS WITH "),
    GameHarness::textLine(5, 90, 9, 0,
                          "AWAY FROM THOSE WHO WOULD DO EVIL WITH IT.  YOU ARE GIVEN THE HIGHEST "),
    GameHarness::textLine(5, 120, 9, 0,
                          "AWARD BY THE STAR LEAGUE AND ARE DECORATED IN FRONT OF THE UNIVERSE."),
    GameHarness::textLine(5, 150, 9, 0,
                          "YOU ARE THEN GIVEN A PASS TO PLANET YUMILA, THE PLANET OF INFINITE DELIGHTS"),
    GameHarness::textLine(5, 180, 9, 0, "FOR MUCH NEEDED REST AND RELAXATION..."),
};

TEST_F(World, TheDerelictNeedsTheRingAndTheParchment) {
    struct Case {
        int16_t ring, parchment;
        std::vector<std::string> after;  // the texts after the three opening lines
        bool wins;
    };
    // The ring is checked first: without it the parchment makes no difference. With the ring alone
    // the crew gets in but stops at the field, and only both together win.
    const Case cases[] = {
        {0, 0, {kNoEntry, kHint}, false},
        {0, 1, {kNoEntry, kHint}, false},  // the parchment is not even mentioned
        {1, 0, {kRingLine, kField, kHint}, false},
        {1, 1, {kRingLine, kInside}, true},
        {7, -1, {kRingLine, kInside}, true},  // hand-edited values: anything but 0 is held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ring << "/" << c.parchment);
        // Enough keys for the longest way through, the winning one, which also needs a key to
        // leave the closing text. The shorter ways leave some unused.
        start("<space*5>");
        s().hasRing = c.ring, s().hasParchment = c.parchment;
        const std::string how = run([](space4::Game& g) { g.visitDerelict(); });
        EXPECT_EQ(how, c.wins ? "win" : "returned");
        const auto texts = h->texts();
        // The list is cut after its third entry below, which needs at least three entries to be
        // valid.
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0], planetText(355, "YOU HAVE FOUND THE DERELICT DURALG SHIP. IT GLIDES"));
        EXPECT_EQ(texts[2], planetText(395, "MUCH ABOUT THE SHIP. ENTRANCE SEEMS IMPOSSIBLE."));
        std::vector<std::string> after(texts.begin() + 3, texts.end());
        if (c.wins) {
            // On the winning path the closing text follows directly after the last line of the
            // visit, with no hint between them.
            auto expected = c.after;
            expected.insert(expected.end(), kClosingText.begin(), kClosingText.end());
            EXPECT_EQ(after, expected);
            // Text mode must come after the last closing line, or the text would be gone before
            // the player could read it.
            EXPECT_GT(h->find("mode text"), h->find(kClosingText.back()));
        } else {
            EXPECT_EQ(after, c.after);
            EXPECT_EQ(s().mapView, 1);
        }
        EXPECT_TRUE(h->has("picture ANCIENT.PCX 160 20"));
    }
}

TEST_F(World, TheWinShowsTheClosingTextAndEndsInTextMode) {
    // Only values above 0 play the tune, so 2 and 1 do and 0 and -1 do not. The text and the way
    // the game ends are the same for all four.
    for (int16_t soundMode : {2, 1, 0, -1}) {
        SCOPED_TRACE(soundMode);
        start("<space>");
        s().soundMode = soundMode;
        ASSERT_EQ(run([](space4::Game& g) { g.winGame(); }), "win");
        // Graphics mode has to be set before the first closing line is drawn, which the comparison
        // of positions below checks.
        const long graphics = h->find("mode graphics");
        ASSERT_GE(graphics, 0);
        EXPECT_EQ(h->texts(), kClosingText);
        EXPECT_GT(h->find(kClosingText[0]), graphics);
        EXPECT_EQ(h->has("music end.mdi"), soundMode > 0);
        EXPECT_GT(h->find("mode text"), h->find(kClosingText.back()));
        // The one key that ends it is taken after the text (and the tune).
        EXPECT_GT(h->find("key <space>"), h->find(kClosingText.back()));
    }
}

}  // namespace
