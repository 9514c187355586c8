// The introduction as the player meets it: the title, the instructions, the briefing and the
// galactic date, each ended by a key, then the first move's read-out.
#include <gtest/gtest.h>

#include "../harness/GameHarness.h"
#include "../harness/LineModel.h"
#include "../harness/Program.h"

namespace {

// A fixed seed goes ahead of the caller's arguments, so runs can be compared. The status check
// does not stop the test: after a failed launch the caller still compares whatever trace came
// back.
std::vector<std::string> traceOf(std::vector<std::string> args) {
    args.insert(args.begin(), {"--seed", "2"});
    const auto run = testing_support::launchProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.trace;
}

// The lines of the trace that a player sees or hears, in order, and the keys between them.
std::vector<std::string> screens(const std::vector<std::string>& trace) {
    // Text holding "X: fails the first condition, so the move's read-out falls through to the
    // second one, which keeps it and stops. Other lines, such as print, are dropped. Without a
    // read-out the whole trace is filtered, and the comparison fails on the missing last line.
    std::vector<std::string> out;
    for (const auto& l : trace)
        if (l.rfind("key ", 0) == 0 || l.rfind("picture ", 0) == 0 || l.rfind("music ", 0) == 0 ||
            l.rfind("stopmusic", 0) == 0 || l.rfind("mode ", 0) == 0 ||
            (l.rfind("text ", 0) == 0 && l.find("\"X:") == std::string::npos))
            out.push_back(l);
        else if (l.rfind("text 256 460 ", 0) == 0) {
            out.push_back(l);
            break;  // the first move's read-out ends the introduction
        }
    return out;
}

// MUSIC in capitals marks a line that is there only with sound; expected() rewrites or drops it.
// The lower-case stopmusic is expected either way. Lines are compared whole, so padding and
// spelling count.
const std::vector<std::string> kIntroduction = {
    "mode graphics",
    "picture title.pcx 0 0",
    "text 208 140 9 0 \"PART I: MORVANTH\"",
    "text 143 175 9 0 \"SPACE4   -   A JASMINE GALAXY ADVENTURE\"",
    "MUSIC theme.mdi",
    "key a",
    "text 115 300 3 0 \"                   INSTRUCTIONS                        \"",
    "text 115 320 3 0 \"      USE THE CURSOR KEYS TO NAVIGATE YOUR SHIP         \"",
    "text 115 340 3 0 \"        PRESS THE ESCAPE KEY TO EXIT THE GAME           \"",
    "text 115 360 3 0 \"USE THE SPACE BAR TO TOGGLE BETWEEN NAVIGATION SCREENS  \"",
    "text 115 380 3 0 \"  PRESS 1 TO SAVE THE GAME, PRESS 2 TO LOAD THE GAME.\"",
    "text 115 400 3 0 \"           PRESS 3 TO TOGGLE SOUND ON/OFF.\"",
    "key b",
    "mode graphics",
    "text 5 0 4 0 \"MESSAGE FROM STAR LEAGUE      SECURITY CODE OMEGA TOP SECRET \"",
    "text 5 40 9 0 \"ATTENTION: KESTRIUM ROLAN YOU HAVE A NEW MISSION. SENSORS PICKED UP\"",
    "text 5 70 9 0 \"A HUGE DERELICT SPACECRAFT BELONGING TO THE ANCIENT RACE CALLED THE  \"",
    "text 5 100 9 0 \"DURALG ENTERING INTO THE JASMINE GALAXY. NO SHIP LIKE IT HAS EVER BEEN\"",
    "text 5 130 9 0 \"FOUND.  ACCORDING TO CELESTIAL ARCHEOLOGISTS DURALG SHIPS WERE EQUIPPED\"",
    "text 5 160 9 0 \"WITH WEAPONS OF INCREDIBLE POWER. THIS SHIP SHOULD NOT GET INTO THE WRONG \"",
    "text 5 190 9 0 \"HANDS. THE SHIP WENT OFF OUR SCOPES DUE TO AN ION STORM. FIND THE SHIP, \"",
    "text 5 220 9 0 \"ENTER IT AT ALL COSTS AND FIND ALL USEFUL INFORMATION. RETURN IT TO THE STAR\"",
    "text 5 250 9 0 \"LEAGUE. PRELIMARY REPORTS INDICATE NUMEROUS OTHER SHIPS ENTERING GALAXY TO\"",
    "text 5 280 9 0 \"FIND THE SHIP.  MANY ARE CONSIDERED HOSTILE, USE ALL AVAILABLE FORCE. \"",
    "text 5 320 2 0 \"STAR BASES THAT WILL REPAIR AND REFUEL YOUR SHIP IN THE JASMINE \"",
    "text 5 340 2 0 \"GALAXY ARE LOCATED ON THE GALACTIC MAP BY THE RED SHAPE. \"",
    "text 5 360 2 0 \"STAR BASES MAY FIND WAYS TO OPTIMIZE YOUR SHIP AND GIVE YOU INFORMATION\"",
    "text 5 380 2 0 \"ON HOW TO SUCCEED IN YOUR MISSION.\"",
    "text 5 425 9 0 \"GOOD LUCK WITH THE MISSION. THE UNIVERSE MAY DEPEND ON YOUR SUCCESS.\"",
    "text 5 455 4 0 \"END TRANSMISSION...\"",
    "key c",
    "stopmusic",
    "MUSIC hail.mdi",
    "text 153 220 15 0 \"  JASMINE GALAXY  GALACTIC DATE 42153.44\"",
    "key d",
    "mode graphics",
    "picture galaxy.pcx 0 0",
    "text 256 460 240 254 \"X: 870 Y:  620 \"",
};

std::vector<std::string> expected(bool sound) {
    std::vector<std::string> out;
    for (const auto& l : kIntroduction) {
        if (l.rfind("MUSIC ", 0) == 0) {
            // Cutting the six characters of "MUSIC " turns "MUSIC theme.mdi" into "music
            // theme.mdi", as the trace writes it.
            if (sound) out.push_back("music " + l.substr(6));
        } else {
            out.push_back(l);
        }
    }
    return out;
}

TEST(Introduction, FourScreensEachEndedByAKeyThenTheFirstMove) {
    EXPECT_EQ(screens(traceOf({"--keys", "a b c d"})), expected(true));
}

TEST(Introduction, WithoutSoundTheSameInSilence) {
    const auto trace = traceOf({"--nosound", "--keys", "a b c d"});
    EXPECT_EQ(screens(trace), expected(false));
    // screens() leaves print lines out, so the message is looked for in the unfiltered trace,
    // where it must come first.
    EXPECT_EQ(trace.front(), "print \"Soundcard not detected!\"");
}

TEST(Introduction, TheTitleBurstIsTwoHundredRaysFromBelowTheTitleInTheUnseededGenerator) {
    // The title as it stands when the first key is awaited: picture, burst and title line.
    testing_support::HarnessOptions silent;
    silent.sound = false, silent.seed = 99;
    testing_support::GameHarness title("", silent);
    ASSERT_EQ(title.runProgram(), "script");
    // The burst worked out apart from the game and its kit, from a generator in its state at
    // launch: for each ray a, b and c in this order, a line in colour 128 + c from (320, 340) to
    // (a, b + 200), the later rays over the earlier.
    std::vector<int> model(640 * 480, -1);
    space4::Random launchState;
    auto pick = [&](int n) { return int(launchState.real() * n); };
    for (int ray = 0; ray < 200; ++ray) {
        const int a = pick(640), b = pick(300), c = pick(8);
        for (auto [x, y] : testing_support::linePixels(320, 340, a, b + 200))
            if (y < 480) model[size_t(y * 640 + x)] = 128 + c;  // rays reach below the screen
    }
    long rayPixels = 0, wrong = 0;
    for (int16_t y = 200; y < 480; ++y)
        for (int16_t x = 0; x < 640; ++x) {
            const int expected = model[size_t(y * 640 + x)];
            if (expected < 0) continue;
            ++rayPixels;
            wrong += title.game->gfx().readPixel(x, y) != expected;
        }
    EXPECT_GT(rayPixels, 20000);
    EXPECT_EQ(wrong, 0) << "of " << rayPixels << " burst pixels";
}

}  // namespace
