// The tokens a recording adds to the key script: what they read as, and how a damaged one is
// refused.
#include <gtest/gtest.h>

#include "platform/host/KeyScript.h"
#include "platform/kits/TimeOfDay.h"

namespace {

using platform::ScriptFacts;
using platform::ScriptStep;

TEST(RecordingFormat, ReadsTheRecordersTokens) {
    const std::string text =
        "<version 0.1.0>\n<sound 240 5>\n<time 23:59:59.99>\n"
        "<at 35 0.040990666> <space>\n<at 35 0.040990666> <home>\n<time 00:00:00.00>\n"
        "<at 900> <chr7>\n<stop 1000 2.5>\n";
    ScriptFacts facts;
    platform::ScriptError error;
    auto steps = platform::parseKeyScript(text, &error, &facts);
    ASSERT_TRUE(steps) << error.message << " " << error.token;
    EXPECT_EQ(facts.version, "0.1.0");
    ASSERT_TRUE(facts.sound);
    EXPECT_TRUE(facts.sound->present);
    // The port is read as hexadecimal, without a prefix in the script, and the interrupt as
    // decimal.
    EXPECT_EQ(facts.sound->port, 0x240);
    EXPECT_EQ(facts.sound->irq, 5);
    // Times of day are hundredths of a second since midnight: 23:59:59.99 is 8,280,000 + 354,000 +
    // 5,900 + 99 = 8,639,999. They are kept in the order written.
    EXPECT_EQ(facts.timesOfDay, (std::vector<uint32_t>{8'639'999, 0}));
    // Only the three keys and the stop become steps; version, sound and times go to the facts.
    ASSERT_EQ(steps->size(), 4u);
    EXPECT_EQ((*steps)[0].key, " ");
    EXPECT_EQ((*steps)[0].atPoll, 35);
    // Moments are whole nanoseconds, so 0.040990666 s loses nothing.
    EXPECT_EQ((*steps)[0].atTime, 40'990'666);
    // The length is given because the key starts with a zero byte, which would end a plain C
    // string at once.
    EXPECT_EQ((*steps)[1].key, std::string("\0\x47", 2));  // two keys typed ahead into one read
    EXPECT_EQ((*steps)[1].atPoll, 35);
    EXPECT_EQ((*steps)[2].key, "\x07");
    EXPECT_EQ((*steps)[2].atTime, -1);  // the time may be left out
    EXPECT_TRUE((*steps)[3].stop);
    EXPECT_EQ((*steps)[3].atPoll, 1000);
    EXPECT_EQ((*steps)[3].atTime, 2'500'000'000);
    // What the recorder writes for them reads back the same.
    ScriptFacts again;
    // The second reading fills its own facts, so the comparison cannot pass on values left from
    // the first.
    auto back = platform::parseKeyScript(platform::scriptText(*steps, facts), &error, &again);
    ASSERT_TRUE(back);
    EXPECT_EQ(again.timesOfDay, facts.timesOfDay);
    EXPECT_EQ((*back)[1].key, (*steps)[1].key);
    EXPECT_EQ((*back)[3].atTime, (*steps)[3].atTime);
}

TEST(RecordingFormat, AMomentBelongsToTheKeyAfterItOnly) {
    auto steps = platform::parseKeyScript("<at 7> <a*3> <wait 2> b", nullptr);
    ASSERT_TRUE(steps);
    // Three steps come from the repeated a, one from the wait and one from b, so index 4 is b.
    ASSERT_EQ(steps->size(), 5u);
    EXPECT_EQ((*steps)[0].atPoll, 7);
    EXPECT_EQ((*steps)[1].atPoll, 0);  // typed as an ordinary script types
    EXPECT_EQ((*steps)[4].atPoll, 0);
}

TEST(RecordingFormat, ADamagedTokenIsNamedWithItsLine) {
    struct Case {
        const char* text;
        const char* token;
        size_t line;
    };
    // Several cases sit just past a limit: interrupt 16, scan code 256, and seed 4294967296, which
    // is 2^32 and one more than 32 bits hold. An earlier valid line shows that the error names the
    // offending token and not the start of the text.
    const Case cases[] = {
        {"<version 1>\n<at 5 x> a", "<at 5 x>", 2},
        {"a\nb\n<at 0> c", "<at 0>", 3},                      // reads count from 1
        {"<at 9> a\n<at 8> b", "<at 8>", 2},                  // the reads go back
        {"<at 9 1.0000000001> a", "<at 9 1.0000000001>", 1},  // finer than a nanosecond
        {"a <at 3>", "<at 3>", 1},                            // a moment without its key
        {"<at 3> <at 4> a", "<at 3>", 1},
        {"<time 24:00:00.00>", "<time 24:00:00.00>", 1},
        {"<time 12:60:00.00>", "<time 12:60:00.00>", 1},
        {"<time 1:00:00.00>", "<time 1:00:00.00>", 1},
        {"<sound 22G 7>", "<sound 22G 7>", 1},
        {"<sound 220 16>", "<sound 220 16>", 1},
        {"<sound>", "<sound>", 1},
        {"<seed 4294967296>", "<seed 4294967296>", 1},
        {"<version 1>\n\n<version 2>", "<version 2>", 3},  // given twice
        {"<stop 12 0.5", "<stop 12 0.5", 1},               // not closed
        {"<scan256>", "<scan256>", 1},
    };
    for (const Case& c : cases) {
        platform::ScriptError error;
        EXPECT_FALSE(platform::parseKeyScript(c.text, &error)) << c.text;
        EXPECT_EQ(error.token, c.token) << c.text;
        // The error carries a position in the text, and scriptLine turns it into a line counted
        // from 1; empty lines count too, as in the version given twice.
        EXPECT_EQ(platform::scriptLine(c.text, error.position), c.line) << c.text;
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(RecordingFormat, TimesOfDayReadAsWritten) {
    // The samples include both ends of the day, the last hundredth of the first second and a full
    // minute, where a carry between fields would show.
    for (uint32_t t : {0u, 99u, 6'000u, 4'512'345u, platform::kHundredthsPerDay - 1})
        EXPECT_EQ(platform::parseTimeOfDay(platform::formatTimeOfDay(t)), t);
    // 12 hours are 4,320,000 hundredths and 32 minutes 192,000; the 345 left over are 3.45
    // seconds.
    EXPECT_EQ(platform::formatTimeOfDay(4'512'345), "12:32:03.45");
    // The host's time is different at each run, so only its range can be checked.
    EXPECT_LT(platform::localTimeOfDay(), platform::kHundredthsPerDay);
}

}  // namespace
