// The window's clock: machine time is the sum of the waits, whatever the wall does, so a game
// played in the window runs as the same game headless.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/machine/Clock.h"

namespace {

using namespace std::chrono_literals;
using platform::kMillisecond;
using platform::RealClock;

TEST(RealClock, MachineTimeMovesOnlyByWaits) {
    RealClock clock;
    std::this_thread::sleep_for(20ms);  // drawing, or a slow computer
    EXPECT_EQ(clock.now(), 0);
    clock.sleepUntil(5 * kMillisecond);
    EXPECT_EQ(clock.now(), 5 * kMillisecond);
    clock.sleepUntil(2 * kMillisecond);  // the past: nothing happens
    EXPECT_EQ(clock.now(), 5 * kMillisecond);
}

TEST(RealClock, AfterAStallItKeepsItsPaceInsteadOfRacing) {
    RealClock clock;
    clock.sleepUntil(kMillisecond);
    std::this_thread::sleep_for(300ms);  // suspended, or paused
    clock.sleepUntil(2 * kMillisecond);
    clock.sleepUntil(20 * kMillisecond);  // finds the wall far ahead and takes it as the base
    const auto start = std::chrono::steady_clock::now();
    clock.sleepUntil(70 * kMillisecond);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);  // the wait lasted, not caught up
}

// The speaker follows the wall: a machine that ran ahead does not pull the sound along with it,
// and a machine that fell behind is not overtaken.
TEST(RealClock, TheWallsMachineTimeNeverRunsAheadOfEitherClock) {
    RealClock clock;
    clock.sleepUntil(10 * kMillisecond);  // less than a slice ahead: no sleep
    EXPECT_EQ(clock.now(), 10 * kMillisecond);
    EXPECT_LT(clock.wallNow(), 10 * kMillisecond);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(clock.wallNow(), 10 * kMillisecond);
}

// A host for the clock's sleeps that counts them: quiet or not, and a key that comes after a
// while or never.
struct CountingHost final : platform::WaitHost {
    bool isQuiet = true;
    std::chrono::milliseconds keyAfter{-1};  // negative: no key
    int keys = 1;                            // how many waits a key ends
    platform::Nanos timedInput = platform::kNever;
    int inputWaits = 0, soundWaits = 0;
    bool quiet() override { return isQuiet; }
    bool waitForInput(Wall::time_point until) override {
        ++inputWaits;
        if (keyAfter.count() >= 0 && keys > 0) {
            --keys;
            std::this_thread::sleep_for(keyAfter);
            return true;
        }
        std::this_thread::sleep_until(until);
        return false;
    }
    platform::Nanos nextTimedInput() const override { return timedInput; }
    void waitForSound(Wall::time_point until) override {
        ++soundWaits;
        std::this_thread::sleep_until(until);
    }
};

// While nothing sounds, a polling game sleeps a tenth of a second at a time in the host's event
// wait; with sound it keeps to short slices and sleeps in the host's sound wait.
TEST(RealClock, QuietWaitsSleepInLongPiecesInTheHostsEventWait) {
    for (bool quiet : {true, false}) {
        RealClock clock;
        CountingHost host;
        host.isQuiet = quiet;
        clock.pace(host);
        const auto start = std::chrono::steady_clock::now();
        for (int poll = 1; poll <= 600; ++poll) clock.sleepUntil(poll * 500 * platform::kMicrosecond);
        clock.waitForWall(clock.now());
        EXPECT_GE(std::chrono::steady_clock::now() - start, 295ms) << quiet;
        if (quiet) {
            EXPECT_LE(host.inputWaits, 3);
            EXPECT_EQ(host.soundWaits, 0);
        } else {
            EXPECT_EQ(host.inputWaits, 0);
            EXPECT_GE(host.soundWaits, 10);
        }
    }
}

// A key that ends a quiet sleep is answered at once: the wall's base moves up to the machine, so
// a frame drawn next is not held back, and the following waits keep their full length.
TEST(RealClock, AKeyEndsAQuietSleepAndTheMachineGoesOnFromTheWall) {
    RealClock clock;
    CountingHost host;
    host.keyAfter = 5ms;
    clock.pace(host);
    // A sleep of ten seconds that the key cuts short: however busy the machine, the answer comes
    // long before the sleep would have ended.
    const auto start = std::chrono::steady_clock::now();
    clock.sleepUntil(10'000 * kMillisecond);
    clock.waitForWall(clock.now());  // the key's reaction, drawn now
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    const auto next = std::chrono::steady_clock::now();
    clock.sleepUntil(10'060 * kMillisecond);
    clock.waitForWall(clock.now());
    EXPECT_GE(std::chrono::steady_clock::now() - next, 55ms);
}

// Timed input (a held key's repeat) ends a quiet sleep at its moment, as a key would, and the
// machine goes on from the wall there.
TEST(RealClock, TimedInputEndsAQuietSleepAtItsMoment) {
    RealClock clock;
    CountingHost host;
    host.timedInput = 30 * kMillisecond;
    clock.pace(host);
    const auto start = std::chrono::steady_clock::now();
    clock.sleepUntil(150 * kMillisecond);  // more than a quiet slice ahead: a sleep
    const auto slept = std::chrono::steady_clock::now() - start;
    EXPECT_GE(slept, 29ms);
    EXPECT_EQ(clock.wallNow(), clock.now())
        << "the rest of the wait is not slept: the wall is at the machine";
    EXPECT_EQ(clock.now(), 150 * kMillisecond) << "the wait still lasted its machine time";
}

// A frame drawn ahead of the wall is held back until its moment, but while nothing sounds a key
// cuts that short too: the frame shows at once and the machine answers the key from there.
TEST(RealClock, AKeyEndsTheWaitForAFramesMoment) {
    RealClock clock;
    CountingHost host;
    host.keyAfter = 5ms;
    clock.pace(host);
    clock.sleepUntil(90 * kMillisecond);  // less than a quiet slice ahead: no sleep
    clock.waitForWall(clock.now());
    EXPECT_EQ(host.inputWaits, 1);
    EXPECT_EQ(clock.wallNow(), clock.now()) << "the wall is at the machine: nothing of the wait is left";
    host.isQuiet = false;
    clock.sleepUntil(100 * kMillisecond);
    clock.waitForWall(clock.now());
    EXPECT_EQ(host.inputWaits, 1) << "with sound a frame keeps its moment";
}

}  // namespace
