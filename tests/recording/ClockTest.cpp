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

// While nothing sounds, a polling game sleeps a tenth of a second at a time in the host's event
// wait; with sound it keeps to short slices and never asks the host.
TEST(RealClock, QuietWaitsSleepInLongPiecesInTheHostsEventWait) {
    for (bool quiet : {true, false}) {
        RealClock clock;
        int sleeps = 0;
        clock.allowQuietWaits(
            [&](RealClock::Wall::time_point until) {
                ++sleeps;
                std::this_thread::sleep_until(until);
                return false;
            },
            [quiet] { return quiet; });
        const auto start = std::chrono::steady_clock::now();
        for (int poll = 1; poll <= 600; ++poll) clock.sleepUntil(poll * 500 * platform::kMicrosecond);
        clock.waitForWall(clock.now());
        EXPECT_GE(std::chrono::steady_clock::now() - start, 295ms) << quiet;
        if (quiet) EXPECT_LE(sleeps, 3);
        else EXPECT_EQ(sleeps, 0);
    }
}

// A key that ends a quiet sleep is answered at once: the wall's base moves up to the machine, so
// a frame drawn next is not held back, and the following waits keep their full length.
TEST(RealClock, AKeyEndsAQuietSleepAndTheMachineGoesOnFromTheWall) {
    RealClock clock;
    clock.allowQuietWaits(
        [](RealClock::Wall::time_point) {
            std::this_thread::sleep_for(5ms);  // the key comes
            return true;
        },
        [] { return true; });
    const auto start = std::chrono::steady_clock::now();
    clock.sleepUntil(200 * kMillisecond);
    clock.waitForWall(clock.now());  // the key's reaction, drawn now
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    const auto next = std::chrono::steady_clock::now();
    clock.sleepUntil(260 * kMillisecond);
    clock.waitForWall(clock.now());
    EXPECT_GE(std::chrono::steady_clock::now() - next, 55ms);
}

}  // namespace
