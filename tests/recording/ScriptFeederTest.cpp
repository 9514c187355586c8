// Keys of a recording reach the buffer at their own keyboard read, whatever the buffer holds
// and however the typist would have typed; keys without a moment are typed as before.
#include <gtest/gtest.h>

#include "platform/host/ScriptFeeder.h"

namespace {

using platform::KeyBuffer;
using platform::Nanos;
using platform::ScriptFeeder;

// A script that does not parse fails the test through EXPECT_TRUE but does not stop it: the feeder
// then runs on an empty reader. The times are what nextTimeOfDay hands out.
ScriptFeeder feederOf(const std::string& script, std::vector<uint32_t> times = {}) {
    platform::ScriptError error;
    auto checked = platform::KeyScript::read(script, &error);
    EXPECT_TRUE(checked) << error.message;
    return ScriptFeeder(checked ? checked->reader() : platform::KeyScriptReader(), std::move(times));
}

TEST(ScriptFeeder, RecordedKeysEnterAtTheirReadEvenIntoAFullerBuffer) {
    ScriptFeeder feeder = feederOf("<at 3> a <at 3> b <wait 9> <at 5> c");
    KeyBuffer buffer;
    Nanos now = 0;
    for (int read = 1; read <= 6; ++read, now += platform::kPollPass) {
        ASSERT_TRUE(feeder.feed(buffer, now) || read == 6) << read;
        // Each feed call counts as one keyboard read. Reads 1 and 2 leave the buffer empty, read 3
        // brings a and b together, and read 5 brings c, which the <wait 9> before it does not hold
        // back. The return value of read 6 is left open, as the script has run out by then.
        const size_t expected = read < 3 ? 0 : read < 5 ? 2 : 3;  // nothing is taken: typed ahead
        EXPECT_EQ(buffer.size(), expected) << read;
    }
    EXPECT_EQ(buffer.pop(), "a");
    EXPECT_EQ(buffer.pop(), "b");
    EXPECT_EQ(buffer.pop(), "c");
}

TEST(ScriptFeeder, AStopEndsTheRunAtItsRead) {
    ScriptFeeder feeder = feederOf("<at 2> x <stop 4> y");
    KeyBuffer buffer;
    EXPECT_TRUE(feeder.feed(buffer, 0));
    EXPECT_TRUE(feeder.feed(buffer, 0));
    // The key is popped and reported as taken, so read 3 finds an empty buffer and still goes on;
    // read 4 is the stop, and y is never typed.
    buffer.pop();
    feeder.keyTaken(0);
    EXPECT_TRUE(feeder.feed(buffer, 0));
    EXPECT_FALSE(feeder.feed(buffer, 0));
}

TEST(ScriptFeeder, KeysWithoutAMomentWaitForTheTypistAfterARecordedOne) {
    ScriptFeeder feeder = feederOf("<at 1> r t");
    KeyBuffer buffer;
    feeder.feed(buffer, 0);
    ASSERT_EQ(buffer.pop(), "r");
    // Taken at time 0, so now in the loop below is also the time since r was taken.
    feeder.keyTaken(0);
    Nanos now = 0;
    while (buffer.empty()) {
        now += platform::kPollPass;
        ASSERT_TRUE(feeder.feed(buffer, now));
    }
    EXPECT_GE(now, platform::kRetracePeriod);  // a retrace of empty reads first
    EXPECT_EQ(buffer.pop(), "t");
}

TEST(ScriptFeeder, TellsOnceWhenAReadComesAtAnotherTimeThanRecorded) {
    // The moments are in seconds and the clock in nanoseconds: 0.0000001 is 100 and 0.0000002 is
    // 200, both met exactly, while the third key expects 999 and is read at 300.
    ScriptFeeder feeder = feederOf("<at 1 0.0000001> a <at 2 0.0000002> b <at 3 0.000000999> c", {7, 8});
    int told = 0;
    Nanos seen = 0, recorded = 0;
    feeder.onDrift = [&](size_t, Nanos now, Nanos then) { ++told, seen = now, recorded = then; };
    KeyBuffer buffer;
    feeder.feed(buffer, 100);
    feeder.feed(buffer, 200);
    EXPECT_EQ(told, 0);
    feeder.feed(buffer, 300);
    feeder.feed(buffer, 400);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(seen, 300);
    EXPECT_EQ(recorded, 999);
    EXPECT_EQ(feeder.nextTimeOfDay(), 7u);
    EXPECT_EQ(feeder.nextTimeOfDay(), 8u);
    EXPECT_EQ(feeder.nextTimeOfDay(), std::nullopt);
}

}  // namespace
