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
    clock.sleepUntil(2 * kMillisecond);  // finds the wall far ahead and takes it as the base
    const auto start = std::chrono::steady_clock::now();
    clock.sleepUntil(52 * kMillisecond);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);  // the wait lasted, not caught up
}

}  // namespace
