// The values a new game starts with and the coordinate read-out, checked against the numbers
// themselves rather than against another run of the game, which would share any fault.
#include <gtest/gtest.h>

#include <fstream>

#include "../harness/Program.h"

namespace {

namespace fs = std::filesystem;

// Every field of the state that a new game decides, as the first move of the game leaves it:
// the start-up's values, one unit of fuel and food gone, the read-out of (370, 120).
const std::vector<std::pair<std::string, std::string>> kNewGameTable = {
    {"shipX", "370"},      {"shipY", "120"},       {"fuel", "999"},
    {"food", "999"},       {"torpedoPower", "35"}, {"laserPower", "10"},
    {"speed", "2"},        {"hasBlueOrb", "0"},    {"hasRing", "0"},
    {"hasParchment", "0"}, {"hull", "200"},        {"shields", "200"},
    {"energy", "100"},     {"shieldUpgrade", "0"}, {"soundMode", "2"},
    {"mapView", "0"},      {"gameOverCause", "0"}, {"saveMarker", "0"},
    {"xReadout", " 870"},  {"yReadout", " 620"},   {"pictureName", "galaxy.pcx"},
};

// A saved game unlike a new one in every stored field, with its tanks empty so that the first
// move after loading it ends the game.
fs::path driveWithSpentGame() {
    const fs::path driveC = testing_support::freshFolder("newgame");
    fs::create_directories(driveC / "vellicor" / "kestrium");
    const int16_t records[13] = {1, 300, 200, 0, 600, 50, 20, 5, 1, 1, 1, -1, 100};
    std::string bytes(13 * 128, '\0');
    for (size_t n = 0; n < 13; ++n)
        bytes[n * 128] = char(records[n] & 0xFF), bytes[n * 128 + 1] = char(records[n] >> 8);
    std::ofstream(driveC / "vellicor" / "kestrium" / "save.gam", std::ios::binary) << bytes;
    return driveC;
}

TEST(NewGame, StartsWithTheStatedValuesAndAgainAfterPlayAgain) {
    const fs::path spent = driveWithSpentGame();
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"a fresh start", {"--seed", "2", "--keys", "a b c d"}},
        // Loaded (quest flags set, sound switched off, stronger weapons), one move out of fuel,
        // "Y" to play again, and the introduction once more.
        {"play again",
         {"--seed", "2", "--drive-c", spent.string(), "--keys", "a b c d 1 y a <right> y a b c d"}},
    };
    for (const Case& c : cases) {
        const auto run = testing_support::launchProgram(c.args);
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
        for (const auto& [name, value] : kNewGameTable)
            EXPECT_EQ(run.field(name), value) << c.what << ": " << name;
        EXPECT_TRUE(run.has("text 256 460 240 254 \"X: 870 Y:  620 \"")) << c.what;
    }
}

TEST(Readout, StandsAt256By460InTheColoursOfTheScreenItIsOn) {
    // Into the ship's view, a move there, back to the map (a move), a move on the map, and into
    // the ship's view again: the status screen draws the read-out the last move made, without
    // its trailing blank and with one more after "X:".
    const auto run = testing_support::launchProgram(
        {"--seed", "2", "--keys", "a b c d <space> <right> <space> <right> <space>"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> readouts;
    for (const auto& l : run.trace)
        if (l.find(" \"X:") != std::string::npos) readouts.push_back(l);
    const std::vector<std::string> expected = {
        "text 256 460 240 254 \"X: 870 Y:  620 \"",  // the new game's first move, on the map
        "text 256 460 246 240 \"X:  870 Y:  620\"",  // the status screen
        "text 256 460 246 240 \"X: 871 Y:  620 \"",  // a move in the ship's view
        "text 256 460 240 254 \"X: 871 Y:  620 \"",  // back to the map
        "text 256 460 240 254 \"X: 872 Y:  620 \"",  // a move on the map
        "text 256 460 246 240 \"X:  872 Y:  620\"",  // the status screen again
    };
    EXPECT_EQ(readouts, expected);
}

}  // namespace
