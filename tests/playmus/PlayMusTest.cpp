/*
 * Tests the sequencer by playing small hand-built tunes and comparing the FM calls, their times
 * and the timer's divisor with what the tune asks for. The cases cover how events are decoded and
 * skipped, how tempo becomes a divisor, how a tune ends, is stopped or is replaced, and how cut or
 * random data is handled. Events at delta zero are played inside musicPlay itself, so tests of
 * decoding alone need no time to pass; the others advance the machine and call pollPoint through
 * the rig.
 */
#include "playmus/PlayMus.h"

#include <gtest/gtest.h>

#include "MusicRig.h"

namespace {

using musictest::FmCall;
using musictest::MusicRig;
using musictest::Smf;
using platform::kMillisecond;
using platform::kSecond;

constexpr size_t kMuteCalls = 22;  // volume 0 and note off for each of the 11 voices

// Needs a log of at least kMuteCalls entries, that is, a musicPlay that got as far as muting the
// voices.
std::vector<FmCall> afterMute(const MusicRig& rig) {
    return {rig.fm.calls.begin() + kMuteCalls, rig.fm.calls.end()};
}

// The header claims two tracks. The whole log is compared, so this also fixes the order of the
// muting: volume 0, then note off, for voices 0 to 10.
TEST(PlayMus, TwoTracksAreRefusedAfterEveryVoiceIsMuted) {
    MusicRig rig;
    Smf smf(96, 2);
    smf.delta(0).bytes({0x90, 60, 100}).delta(10).end();
    EXPECT_EQ(rig.play(smf.build()), 0);
    EXPECT_EQ(rig.music.musicState(), 0);
    std::vector<FmCall> expected;
    for (int v = 0; v < 11; ++v) {
        expected.push_back({0, "volume", v, 0});
        expected.push_back({0, "off", v, 0});
    }
    EXPECT_EQ(rig.fm.calls, expected);
}

// Calls musicInit directly, because MusicRig::play drops its result. The -1 from the FM layer must
// come back unchanged, and musicPlay must then refuse a tune that is otherwise good.
TEST(PlayMus, WithoutTheChipNothingPlays) {
    MusicRig rig;
    rig.fm.answer = -1;
    EXPECT_EQ(rig.music.musicInit(1), -1);
    EXPECT_FALSE(rig.music.musicReady());
    Smf smf;
    smf.delta(0).bytes({0x90, 60, 100}).delta(10).end();
    std::vector<uint8_t> tune = smf.build();
    EXPECT_EQ(rig.music.musicPlay(tune.data(), uint32_t(tune.size())), 0);
    EXPECT_EQ(rig.fm.only({"on"}).size(), 0u);
}

TEST(PlayMus, EventsWithDeltaZeroPlayInOneBatch) {
    MusicRig rig;
    Smf smf;
    smf.delta(0).bytes({0x90, 60, 100});
    smf.delta(48).bytes({0x91, 64, 100}).delta(0).bytes({0x92, 67, 100});
    smf.delta(48).end();
    ASSERT_EQ(rig.play(smf.build()), 1);
    rig.run(kSecond);
    std::vector<FmCall> ons = rig.fm.only({"on"});
    ASSERT_EQ(ons.size(), 3u);
    EXPECT_GT(ons[1].time, ons[0].time);
    // Equal stamps mean that both notes were served by the same pollPoint.
    EXPECT_EQ(ons[2].time, ons[1].time);
}

TEST(PlayMus, VelocityZeroEndsTheNoteUnderRunningStatus) {
    MusicRig rig;
    Smf smf;
    // The second event, 60 0, has no status byte and reuses 90h. Velocity zero must give a plain
    // note off, with no volume call before it.
    smf.delta(0).bytes({0x90, 60, 100}).delta(10).bytes({60, 0}).delta(10).end();
    ASSERT_EQ(rig.play(smf.build()), 1);
    rig.runToEnd(kSecond);
    std::vector<FmCall> expected = {{0, "volume", 0, 100}, {0, "on", 0, 60}, {0, "off", 0, 0}};
    EXPECT_EQ(afterMute(rig), expected);
}

TEST(PlayMus, WithoutATempoEventTheTunePlaysAt120) {
    MusicRig rig;
    Smf smf(96);
    smf.delta(0).bytes({0x90, 60, 100}).delta(96).bytes({0x90, 62, 100}).delta(96).end();
    platform::Nanos start = rig.machine.now();
    ASSERT_EQ(rig.play(smf.build()), 1);
    // 96 ticks per quarter at two quarters a second are 192 ticks a second; a divisor of 6218 on
    // the timer's 1,193,182 Hz input gives about 191.9.
    EXPECT_EQ(rig.pit.divisor(), 6218u);
    EXPECT_EQ(rig.pit.mode(), 3);
    rig.run(kSecond);
    std::vector<FmCall> ons = rig.fm.only({"on"});
    ASSERT_EQ(ons.size(), 2u);
    // The first note is played by musicPlay, before the machine has advanced at all.
    EXPECT_EQ(ons[0].time, start);
    // A quarter note later: 96 ticks of 6218 input clocks, 0.50028 s.
    platform::Nanos due = MusicRig::tickTime(start, 6218, 96);
    EXPECT_GE(ons[1].time, due);
    EXPECT_LE(ons[1].time, due + kMillisecond / 10);
}

// tempo is in microseconds per quarter note, division in ticks per quarter note. The product of
// division and quarters per second is the tick rate: 250,000 and 480 give 1920 a second, and
// 1,193,182 / 1920 is about 621.
struct TempoCase {
    uint32_t tempo;
    int division;
    uint32_t divisor;
};

class Tempo : public ::testing::TestWithParam<TempoCase> {};

TEST_P(Tempo, GivesTheTimerDivisor) {
    const TempoCase& c = GetParam();
    MusicRig rig;
    Smf smf(c.division);
    // The tempo event is in the first batch, so the divisor is set when play returns. The note one
    // tick later keeps the tune going; a tune that had already ended would have put the standard
    // rate back.
    smf.delta(0).tempo(c.tempo).delta(1).bytes({0x90, 60, 100}).delta(1).end();
    ASSERT_EQ(rig.play(smf.build()), 1);
    EXPECT_EQ(rig.pit.divisor(), c.divisor);
}

// 1,000,000 and 18 ask for 18 ticks a second, a divisor of about 66,288. That is more than 16 bits
// hold, and 65,520 is used instead.
INSTANTIATE_TEST_SUITE_P(Cases, Tempo,
                         ::testing::Values(TempoCase{500'000, 96, 6218},
                                           TempoCase{500'999, 96, 6218},  // whole milliseconds
                                           TempoCase{250'000, 480, 621},
                                           TempoCase{1'000'000, 18, 65520},  // past 65,535
                                           TempoCase{600'000, 0, 65536}));   // division 0: rate 0

TEST(PlayMus, SystemExclusiveOf300BytesIsSkippedWhole) {
    MusicRig rig;
    Smf smf;
    // Two-byte length 300 (82h 2Ch); the data look like statuses on purpose.
    smf.delta(0).bytes({0xF0, 0x82, 0x2C}).fill(299, 0x91).bytes({0xF7});
    smf.delta(0).bytes({0x93, 64, 80}).delta(10).end();
    ASSERT_EQ(rig.play(smf.build()), 1);
    std::vector<FmCall> expected = {{0, "volume", 3, 80}, {0, "on", 3, 64}};
    EXPECT_EQ(afterMute(rig), expected);
}

class SkippedEvent : public ::testing::TestWithParam<std::vector<int>> {};

// The event under test stands between two notes. If its length were misjudged, the bytes after it
// would be read out of step, so the second note would change or vanish, or the end event would be
// missed.
TEST_P(SkippedEvent, LeavesTheNextEventReadRight) {
    MusicRig rig;
    Smf smf;
    smf.delta(0).bytes({0x90, 1, 1}).delta(5);
    for (int b : GetParam()) smf.bytes({b});
    smf.delta(0).bytes({0x93, 64, 80}).delta(10).end();
    ASSERT_EQ(rig.play(smf.build()), 1);
    rig.runToEnd(kSecond);
    std::vector<FmCall> expected = {
        {0, "volume", 0, 1}, {0, "on", 0, 1}, {0, "volume", 3, 80}, {0, "on", 3, 64}};
    EXPECT_EQ(afterMute(rig), expected);
    EXPECT_EQ(rig.music.musicState(), 0);
}

// The last two cases are sequencer-specific events that must do nothing: one has the right
// identifier, 00 00 3F, but code 9, the other has the percussion code behind a different first
// byte.
INSTANTIATE_TEST_SUITE_P(
    Events, SkippedEvent,
    ::testing::Values(std::vector<int>{0x9C, 60, 100},                       // channel 12: no voice
                      std::vector<int>{0xDF, 60},                            // channel 15, one data byte
                      std::vector<int>{0xCC, 5}, std::vector<int>{0xC0, 5},  // program change: ignored
                      std::vector<int>{0xB0, 7, 100},                        // control change: ignored
                      std::vector<int>{0xF2, 1, 2},                          // other system statuses: 2 bytes
                      std::vector<int>{0xFF, 0x01, 0x03, 'a', 'b', 'c'},
                      std::vector<int>{0xFF, 0x7F, 0x05, 0x00, 0x00, 0x3F, 0x00, 0x09},
                      std::vector<int>{0xFF, 0x7F, 0x06, 0x43, 0x00, 0x3F, 0x00, 0x02, 0x01}));

struct ChannelCase {
    std::vector<int> event;
    std::vector<FmCall> calls;
};

class ChannelEvent : public ::testing::TestWithParam<ChannelCase> {};

// The low half of the status byte is the voice. The event has delta zero, so its calls are already
// logged when play returns.
TEST_P(ChannelEvent, ReachesItsVoice) {
    MusicRig rig;
    Smf smf;
    smf.delta(0);
    for (int b : GetParam().event) smf.bytes({b});
    smf.delta(10).end();
    rig.play(smf.build());
    EXPECT_EQ(afterMute(rig), GetParam().calls);
}

// Volume comes before the note on, so a note starts at its own loudness. The bend joins two
// seven-bit halves, low one first: 10h and 50h give 80 * 128 + 16 = 10,256.
INSTANTIATE_TEST_SUITE_P(
    Events, ChannelEvent,
    ::testing::Values(ChannelCase{{0x85, 60, 64}, {{0, "off", 5, 0}}},
                      ChannelCase{{0x9A, 40, 30}, {{0, "volume", 10, 30}, {0, "on", 10, 40}}},
                      ChannelCase{{0xA2, 60, 99}, {{0, "volume", 2, 99}}},
                      ChannelCase{{0xD4, 77}, {{0, "volume", 4, 77}}},
                      ChannelCase{{0xE1, 0x10, 0x50}, {{0, "bend", 1, 0x50 * 128 + 0x10}}}));

TEST(PlayMus, SequencerSpecificEventsDriveTheFmLayer) {
    MusicRig rig;
    Smf smf;
    smf.delta(0).bytes({0xFF, 0x7F, 0x06, 0x00, 0x00, 0x3F, 0x00, 0x02, 0x01});
    // The length 22h is 34: three identifier bytes, two for the code, one for the voice and a
    // 28-byte record, here 21h and 27 times 07h.
    smf.delta(0).bytes({0xFF, 0x7F, 0x22, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x04, 0x21}).fill(27, 0x07);
    smf.delta(0).bytes({0xFF, 0x7F, 0x06, 0x00, 0x00, 0x3F, 0x00, 0x03, 0x0C});
    smf.delta(10).end();
    rig.play(smf.build());
    std::vector<FmCall> expected = {{0, "percussion", 1, 0}, {0, "instrument", 4, 0x21}, {0, "range", 12, 0}};
    EXPECT_EQ(afterMute(rig), expected);
    // The record is read in place, inside the tune: after the 22 bytes of chunk headers, the
    // first event (10 bytes) and the second's delta, FF 7F 22, 00 00 3F 00 01 and the voice.
    ASSERT_EQ(rig.fm.records.size(), 1u);
    EXPECT_EQ(rig.fm.records[0], rig.tune.data() + 22 + 10 + 1 + 3 + 5 + 1);
}

TEST(PlayMus, AfterTheLastEventTheTimerIsBackAtItsStandardRate) {
    MusicRig rig;
    Smf smf;
    smf.delta(0).tempo(400'000).delta(0).bytes({0x90, 60, 100});
    smf.delta(0).bytes({0x90, 60, 100}).delta(30).bytes({0x80, 60, 0}).delta(30).end();
    ASSERT_EQ(rig.play(smf.build()), 1);
    EXPECT_NE(rig.pit.divisor(), 65536u);
    rig.runToEnd(10 * kSecond);
    EXPECT_EQ(rig.music.musicState(), 0);
    EXPECT_EQ(rig.pit.divisor(), 65536u);
    EXPECT_EQ(rig.pit.mode(), 3);
    // Eleven note offs come from the muting at the start and one from the tune, so reaching the
    // end sends none of its own.
    EXPECT_EQ(rig.fm.only({"off"}).size(), 11u + 1u);
}

// With all events at delta zero the tune is over before musicPlay returns. The result must be 0
// and the timer back at 65,536, as no later pollPoint is there to clean up.
TEST(PlayMus, TuneEndingInItsFirstBatchIsNotLeftPlaying) {
    MusicRig rig;
    Smf smf;
    smf.delta(0).bytes({0x90, 60, 100}).delta(0).end();
    EXPECT_EQ(rig.play(smf.build()), 0);
    EXPECT_EQ(rig.music.musicState(), 0);
    EXPECT_EQ(rig.pit.divisor(), 65536u);
}

// The data stop right after the second note. That note must still be played, and running out of
// bytes then counts as the end of the tune.
TEST(PlayMus, TrackWithoutEndEventEndsAtTheEndOfTheFile) {
    MusicRig rig;
    Smf smf;
    smf.delta(0).bytes({0x90, 60, 100}).delta(20).bytes({0x90, 62, 100});
    ASSERT_EQ(rig.play(smf.build()), 1);
    rig.runToEnd(5 * kSecond);
    EXPECT_EQ(rig.music.musicState(), 0);
    EXPECT_EQ(rig.pit.divisor(), 65536u);
    EXPECT_EQ(rig.fm.only({"on"}).size(), 2u);
}

// A tune with one of each kind of event; every cut of it must end cleanly, reading nothing
// outside the bytes it was given.
std::vector<uint8_t> sampleTune() {
    Smf smf;
    smf.delta(0).bytes({0xFF, 0x7F, 0x06, 0x00, 0x00, 0x3F, 0x00, 0x02, 0x01});
    smf.delta(0).bytes({0xFF, 0x7F, 0x22, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x02}).fill(28, 0x05);
    smf.delta(0).tempo(300'000);
    smf.delta(0).bytes({0xF0, 0x05, 1, 2, 3, 4, 0xF7});
    // A delta of 81h (129) takes two bytes, so some cuts fall inside a delta. The event after it
    // has no status byte and leans on the 92h before it.
    smf.delta(3).bytes({0x92, 60, 100}).delta(0x81).bytes({62, 90});
    smf.delta(2).bytes({0xE2, 0x00, 0x50}).delta(0).bytes({0x00, 0x40});
    smf.delta(2).bytes({0xFF, 0x03, 0x04, 'n', 'a', 'm', 'e'});
    smf.delta(1).bytes({0xD2, 40}).delta(4).bytes({0x82, 60, 0});
    smf.delta(2).end();
    return smf.build();
}

TEST(PlayMus, EveryTruncationOfATuneEndsCleanly) {
    const std::vector<uint8_t> full = sampleTune();
    for (size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        MusicRig rig;
        // Exactly `length` bytes on the heap, so a read beyond them is a read outside the tune.
        rig.play(std::vector<uint8_t>(full.begin(), full.begin() + length));
        rig.runToEnd(5 * kSecond);
        EXPECT_EQ(rig.music.musicState(), 0);
        EXPECT_EQ(rig.pit.divisor(), 65536u);
        for (const uint8_t* r : rig.fm.records) {
            EXPECT_GE(r, rig.tune.data());
            // An instrument record is 28 bytes, so one that the cut has shortened must not be
            // passed on at all.
            EXPECT_LE(r + 28, rig.tune.data() + rig.tune.size());
        }
    }
}

TEST(PlayMus, RandomTracksNeverReadOutsideTheTune) {
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 16);
    };
    for (int n = 0; n < 300; ++n) {
        MusicRig rig;
        Smf smf(1 + next() % 200);
        size_t size = next() % 160;
        // About a quarter of the bytes lose their top bit, which makes data bytes more common than
        // statuses and lets more events get past their first byte. The fixed seed repeats the same
        // tracks in each run.
        for (size_t i = 0; i < size; ++i) smf.bytes({next() % 4 == 0 ? 0x7F & next() : next()});
        rig.play(smf.build());
        // No end state is checked here: random deltas can be long, so a tune may still be playing
        // after a second.
        rig.run(kSecond, kMillisecond);
        for (const uint8_t* r : rig.fm.records) {
            EXPECT_GE(r, rig.tune.data());
            EXPECT_LE(r + 28, rig.tune.data() + rig.tune.size());
        }
    }
}

class LongDelta : public ::testing::TestWithParam<uint32_t> {};

TEST_P(LongDelta, KeepsItsLength) {
    const uint32_t gap = GetParam();
    MusicRig rig;
    Smf smf(96);
    smf.delta(0).bytes({0x90, 60, 100}).delta(gap).bytes({0x90, 62, 100});
    smf.delta(7).bytes({0x90, 64, 100}).delta(1).end();
    platform::Nanos start = rig.machine.now();
    ASSERT_EQ(rig.play(smf.build()), 1);
    rig.runToEnd(1000 * kSecond);
    std::vector<FmCall> ons = rig.fm.only({"on"});
    ASSERT_EQ(ons.size(), 3u);
    for (int i = 1; i < 3; ++i) {
        // The third note, seven ticks after the gap, shows that no remainder of the long wait
        // spills into the next one. A tick lasts about 5.2 ms, so the 1 ms allowance still catches
        // an error of one tick.
        platform::Nanos due = MusicRig::tickTime(start, 6218, gap + (i == 2 ? 7 : 0));
        EXPECT_GE(ons[i].time, due);
        EXPECT_LE(ons[i].time, due + kMillisecond);
    }
}

// The gaps lie on both sides of 32,768 and beyond 65,535, where a 16-bit count would change sign
// or wrap. The longest, 100,000 ticks, takes about 521 seconds, within the 1000 allowed.
INSTANTIATE_TEST_SUITE_P(Gaps, LongDelta, ::testing::Values(32767u, 32768u, 40000u, 65535u, 100000u));

TEST(PlayMus, LatePollPointsDoNotMakeTheTuneDrift) {
    MusicRig rig;
    Smf smf(96);
    smf.delta(0).bytes({0x90, 60, 100});
    for (int i = 0; i < 60; ++i) smf.delta(5).bytes({0x90, 60 + i % 12, 100});
    smf.delta(5).end();
    platform::Nanos start = rig.machine.now();
    ASSERT_EQ(rig.play(smf.build()), 1);
    // The game looks in only every 17 ms, later than most events (26 ms apart).
    rig.runToEnd(10 * kSecond, 17 * kMillisecond);
    std::vector<FmCall> ons = rig.fm.only({"on"});
    ASSERT_EQ(ons.size(), 61u);
    for (int i = 1; i <= 60; ++i) {
        // Due times are counted from the start of the tune, not from the previous note. If each
        // wait began at the late pollPoint, the delays would add up and soon exceed one 17 ms
        // step.
        platform::Nanos due = MusicRig::tickTime(start, 6218, 5 * i);
        EXPECT_GE(ons[i].time, due) << i;
        EXPECT_LT(ons[i].time, due + 17 * kMillisecond) << i;
    }
}

TEST(PlayMus, StopMusicUnhooksTheTimer) {
    MusicRig rig;
    int biosTicks = 0;
    // Installed before play, so it is the handler in place when musicInit runs.
    rig.machine.setIrqHandler(0, [&] { ++biosTicks; });
    Smf smf;
    smf.delta(0).bytes({0x90, 60, 100}).delta(20).bytes({0x90, 62, 100}).delta(20).end();
    ASSERT_EQ(rig.play(smf.build()), 1);
    rig.music.stopMusic();
    EXPECT_FALSE(rig.music.musicReady());
    EXPECT_EQ(rig.music.musicState(), 0);
    EXPECT_EQ(rig.pit.divisor(), 65536u);
    // Forgets ticks passed on while the tune was playing. At the standard rate of about 18.2 a
    // second, one second then holds 18 whole ticks.
    biosTicks = 0;
    rig.run(kSecond);
    EXPECT_EQ(biosTicks, 18) << "every tick goes straight to the old handler";
    EXPECT_EQ(rig.fm.only({"on"}).size(), 1u);
    EXPECT_EQ(rig.music.musicPlay(rig.tune.data(), uint32_t(rig.tune.size())), 0);
}

TEST(PlayMus, ANewTuneTakesOverFromOneStillPlaying) {
    MusicRig rig;
    Smf first;
    first.delta(0).bytes({0x90, 60, 100}).delta(50).bytes({0x90, 61, 100}).delta(50).end();
    ASSERT_EQ(rig.play(first.build()), 1);
    // The first tune's second note is due after 50 ticks, about 260 ms, so at 100 ms it is still
    // waiting and must never be heard.
    rig.run(100 * kMillisecond);
    std::vector<uint8_t> second =
        Smf().delta(0).bytes({0x91, 70, 100}).delta(10).bytes({0x91, 71, 100}).delta(10).end().build();
    // Calls musicPlay directly so that the log keeps the first tune's note. second has to stay
    // alive until the tune has ended.
    ASSERT_EQ(rig.music.musicPlay(second.data(), uint32_t(second.size())), 1);
    rig.runToEnd(5 * kSecond);
    std::vector<FmCall> ons = rig.fm.only({"on"});
    ASSERT_EQ(ons.size(), 3u);
    EXPECT_EQ(ons[1].a, 1);
    EXPECT_EQ(ons[2].b, 71);
}

TEST(PlayMus, AFiringOfTheOldTuneLeftUnservedDoesNotCountForTheNewOne) {
    MusicRig rig;
    ASSERT_EQ(
        rig.play(
            Smf().delta(0).bytes({0x90, 60, 100}).delta(10).bytes({0x90, 61, 100}).delta(10).end().build()),
        1);
    // The old tune's countdown runs out while the game is busy elsewhere: no pollPoint.
    rig.machine.advance(MusicRig::tickTime(rig.machine.now(), 6218, 10) - rig.machine.now() + 1);
    ASSERT_TRUE(rig.trap.musicEventRaised());
    std::vector<uint8_t> next =
        Smf().delta(0).bytes({0x91, 70, 100}).delta(48).bytes({0x91, 71, 100}).delta(10).end().build();
    const platform::Nanos start = rig.machine.now();
    ASSERT_EQ(rig.music.musicPlay(next.data(), uint32_t(next.size())), 1);
    rig.runToEnd(5 * kSecond);
    std::vector<FmCall> ons = rig.fm.only({"on"});
    ASSERT_EQ(ons.size(), 3u);
    EXPECT_EQ(ons[2].b, 71);
    // Had the stale event been counted for the new tune, the note due at tick 48 would have come
    // too early.
    EXPECT_GE(ons[2].time, MusicRig::tickTime(start, 6218, 48));
}

}  // namespace
