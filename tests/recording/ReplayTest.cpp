// A recorded game replayed headless: the same trace, state, frame and sound, to the last key;
// each key at its own keyboard read, so counted waits come out exactly as they were played.
#include <gtest/gtest.h>

#include "RecordingRig.h"
#include "platform/BuildConfig.h"

namespace {

using namespace recording_rig;

// Through the introduction, onto the map, a few moves, the ship's view and a move there.
const char* const kPlayedKeys = "'<space*4> <right*6> <down*2> <space> <left> <space>'";

TEST(Replay, AHeadlessRecordingReplaysToTheSameTraceStateFrameAndSound) {
    // No seed: the game reads the time of day, and only the recording knows which it was.
    const ProgramRun played = headless(std::string("--keys ") + kPlayedKeys, true);
    ASSERT_EQ(played.status, 0) << played.errors;
    ASSERT_NE(played.recording.find("\n<time "), std::string::npos) << played.recording;
    const ProgramRun again = replay(played.recording);
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(again.trace, played.trace);
    EXPECT_EQ(again.state, played.state);
    EXPECT_FALSE(again.screenshot.empty());
    EXPECT_TRUE(again.screenshot == played.screenshot);
    EXPECT_FALSE(again.audio.empty());
    EXPECT_TRUE(again.audio == played.audio);
    EXPECT_TRUE(again.errors.empty()) << again.errors;  // no drift reported
}

TEST(Replay, ARecordingCutAtAnyLineReplaysToThatPoint) {
    const ProgramRun played = headless(std::string("--keys ") + kPlayedKeys, true);
    ASSERT_EQ(played.status, 0) << played.errors;
    std::vector<std::string> full = lines(played.trace);
    ASSERT_EQ(full.back(), "end script");
    full.pop_back();
    const std::vector<std::string> recording = lines(played.recording);
    std::string cut;
    for (const std::string& line : recording) {
        cut += line + "\n";
        const ProgramRun part = replay(cut);
        ASSERT_EQ(part.status, 0) << cut << part.errors;
        std::vector<std::string> trace = lines(part.trace);
        ASSERT_FALSE(trace.empty()) << cut;
        EXPECT_EQ(trace.back(), "end script") << cut;
        trace.pop_back();
        ASSERT_LE(trace.size(), full.size()) << cut;
        EXPECT_TRUE(std::equal(trace.begin(), trace.end(), full.begin())) << "cut after: " << line;
    }
}

// The line of the recording that gives `key` at `nth` occurrence, with its read number.
int64_t readOf(const std::string& recording, const std::string& key, int nth = 1) {
    for (const std::string& line : lines(recording))
        if (line.rfind("<at ", 0) == 0 && line.substr(line.find('>') + 2) == key && --nth == 0)
            return std::stoll(line.substr(4));
    return -1;
}

TEST(Replay, KeysAtTheCombatMenusCountedReadsReplayExactly) {
    // Seed 43 meets a ship on the first move. Attack, recharge (energy 55), dismiss: the menu
    // is shown again and counts its reads from there. Then "l" at a chosen read.
    const ProgramRun base = headless("--seed 43 --keys '<space*4> <right> a r <space>'", true);
    ASSERT_NE(base.trace.find("\"CAPTAIN, WHAT SHOULD WE DO?        \""), std::string::npos);
    const int64_t shown = readOf(base.recording, "<space>", 5);
    ASSERT_GT(shown, 0) << base.recording;
    std::string head;
    for (const std::string& line : lines(base.recording))
        if (line.rfind("<stop", 0) != 0) head += line + "\n";

    struct Case {
        int64_t after;  // reads after the one that dismissed the recharge
        const char* energy;
        const char* keyPollCount;
        bool volley;
    };
    const Case cases[] = {
        {998, "53", "999", false},   // the 999th read of the menu: no gain yet
        {999, "58", "1000", false},  // the gain comes in the very pass the key is read
        {15998, "58", "15999", false},
        {15999, "60", "1", true},  // the volley comes first; the key is lost
    };
    for (const Case& c : cases) {
        const ProgramRun r = replay(head + "<at " + std::to_string(shown + c.after) + "> l\n");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(field(r.state, "energy"), c.energy) << c.after;
        EXPECT_EQ(field(r.state, "keyPollCount"), c.keyPollCount) << c.after;
        EXPECT_EQ(r.trace.find("THE ENEMY SHIP IS FIRING") != std::string::npos, c.volley) << c.after;
        EXPECT_EQ(r.trace.find("FIRING LASERS!") != std::string::npos, !c.volley) << c.after;
    }
}

TEST(Replay, EveryNewGameReadsTheTimeOfDayAndTheRecordingKeepsEachReading) {
    // The ship met on the first move (a game seeded at 00:00:00.43) fires while the captain
    // waits, until ours is lost; "y" plays again, and the second game reads the clock again.
    std::string keys = "<time 00:00:00.43> <time 00:00:00.44> <space*4> <right> a";
    for (int volley = 0; volley < 40; ++volley) keys += " <wait 600> <space>";
    keys += " y <space*4> <right*3>";
    const fs::path script = testing_support::freshFolder("again") / "keys.txt";
    write(script, keys);
    const ProgramRun played = headless("--keys-file " + script.string(), true);
    ASSERT_EQ(played.status, 0) << played.errors;
    ASSERT_NE(played.trace.find("WOULD YOU LIKE TO EXPLORE THE FRONTIER AGAIN?"), std::string::npos);
    const size_t first = played.recording.find("<time 00:00:00.43>\n");
    ASSERT_NE(first, std::string::npos) << played.recording;
    EXPECT_NE(played.recording.find("<time 00:00:00.44>\n", first), std::string::npos) << played.recording;
    const ProgramRun again = replay(played.recording);
    EXPECT_EQ(again.trace, played.trace);
    EXPECT_EQ(again.state, played.state);
}

TEST(Replay, TheRecordedCardDecidesTheMachine) {
    // Recorded without a card, replayed on a host that would have one: silent, as recorded.
    const ProgramRun quiet = headless("--nosound --seed 5 --keys '<space*4> <right>'", true);
    ASSERT_NE(quiet.recording.find("<sound none>"), std::string::npos);
    ASSERT_EQ(quiet.recording.find("<time"), std::string::npos);  // seeded, not timed
    const ProgramRun again = replay(quiet.recording);
    EXPECT_NE(again.trace.find("print \"Soundcard not detected!\""), std::string::npos);
    EXPECT_EQ(again.trace.find("\nmusic "), std::string::npos);
    EXPECT_EQ(again.trace, quiet.trace);
    EXPECT_EQ(again.state, quiet.state);
}

TEST(Replay, AForeignOrDamagedRecordingIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* recording;
        const char* message;
    };
    const Case cases[] = {
        {"<version 9.9.9>\n<sound none>\n<at 40> <space>\n",
         "was recorded by space4 9.9.9; this is space4 " SPACE4_VERSION},
        {"<version " SPACE4_VERSION ">\n<sound none>\n<at 40 x> <space>\n", "line 3: bad machine time"},
        {"<version " SPACE4_VERSION ">\n<sound none>\n<at 40> <space>\n<at 39> a\n",
         "line 4: the read number goes back"},
    };
    for (const Case& c : cases) {
        const fs::path dir = testing_support::freshFolder("refused");
        write(dir / "rec.txt", c.recording);
        const std::string outputs[] = {"trace", "state", "shot.png", "sound.wav", "again.txt"};
        const std::string cmd = std::string(SPACE4_BINARY) + " --headless --keys-file " +
                                (dir / "rec.txt").string() + " --drive-c " + (dir / "c").string() +
                                " --trace " + (dir / "trace").string() + " --state " +
                                (dir / "state").string() + " --screenshot " + (dir / "shot.png").string() +
                                " --audio-out " + (dir / "sound.wav").string() + " --record " +
                                (dir / "again.txt").string() + " > /dev/null 2> " + (dir / "errors").string();
        const int raw = std::system(cmd.c_str());
        EXPECT_EQ(WEXITSTATUS(raw), 2) << c.recording;
        EXPECT_NE(contents(dir / "errors").find(c.message), std::string::npos) << contents(dir / "errors");
        for (const std::string& out : outputs) EXPECT_FALSE(fs::exists(dir / out)) << out;
        EXPECT_FALSE(fs::exists(dir / "c"));
    }
}

}  // namespace
