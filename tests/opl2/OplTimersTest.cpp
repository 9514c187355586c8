// The timers and the status byte on machine time.
#include <gtest/gtest.h>

#include "platform/chips/OplTimers.h"

namespace {

using chips::OplTimers;
using platform::kMicrosecond;
using platform::kMillisecond;
using platform::Nanos;

constexpr uint8_t kIdle = 0x06;
constexpr uint8_t kT1 = 0x80 | 0x40 | kIdle;
constexpr uint8_t kT2 = 0x80 | 0x20 | kIdle;

TEST(OplTimers, IdleStatusReadsLowBitsOnly) {
    OplTimers t;
    EXPECT_EQ(t.status(0), kIdle);
    EXPECT_EQ(t.status(10 * kMillisecond), kIdle);
}

TEST(OplTimers, Timer1AtFFhOverflowsAfterOneTickOf80Microseconds) {
    OplTimers t;
    Nanos start = 5 * kMillisecond;
    t.write(0x02, 0xFF, start);
    t.write(0x04, 0x21, start);  // timer 2 masked, timer 1 started
    EXPECT_EQ(t.status(start + 80 * kMicrosecond), kIdle);
    EXPECT_EQ(t.status(start + 81 * kMicrosecond), kT1);
}

TEST(OplTimers, Timer2CountsFromItsPresetIn321MicrosecondTicks) {
    OplTimers t;
    t.write(0x03, 0x00, 0);
    t.write(0x04, 0x02, 0);
    // 256 ticks of 1,152 master clocks: 82.38 ms.
    EXPECT_EQ(t.status(82'380 * kMicrosecond), kIdle);
    EXPECT_EQ(t.status(82'390 * kMicrosecond), kT2);
}

TEST(OplTimers, MaskedTimerRaisesNoFlagButKeepsCounting) {
    OplTimers t;
    t.write(0x02, 0xFE, 0);  // 2 ticks: 160.9 µs a period
    t.write(0x04, 0x41, 0);  // timer 1 started, masked
    EXPECT_EQ(t.status(1 * kMillisecond), kIdle);
    t.write(0x04, 0x01, 1 * kMillisecond);  // unmasked, still running: no reload
    // Periods end at multiples of 160.9 µs from the start: the 7th at 1,126 µs.
    EXPECT_EQ(t.status(1'120 * kMicrosecond), kIdle);
    EXPECT_EQ(t.status(1'130 * kMicrosecond), kT1);
}

TEST(OplTimers, FlagResetIgnoresTheOtherBits) {
    OplTimers t;
    t.write(0x02, 0xFF, 0);
    t.write(0x04, 0x01, 0);
    ASSERT_EQ(t.status(100 * kMicrosecond), kT1);
    t.write(0x04, 0x80 | 0x02, 100 * kMicrosecond);  // reset; the timer 2 start bit is ignored
    EXPECT_EQ(t.status(100 * kMicrosecond), kIdle);
    // Timer 1 runs on and flags again; timer 2 never started.
    EXPECT_EQ(t.status(200 * kMicrosecond), kT1);
    t.write(0x04, 0x80, 200 * kMicrosecond);
    t.write(0x04, 0x00, 200 * kMicrosecond);  // both stopped
    EXPECT_EQ(t.status(500 * kMillisecond), kIdle);
}

TEST(OplTimers, NewPresetTakesEffectAtTheReload) {
    OplTimers t;
    t.write(0x02, 0xFF, 0);  // one tick: 80.46 µs
    t.write(0x04, 0x01, 0);
    t.write(0x02, 0x00, 10 * kMicrosecond);  // 256 ticks from the next reload on
    ASSERT_EQ(t.status(81 * kMicrosecond), kT1);
    t.write(0x04, 0x80, 81 * kMicrosecond);
    // The next overflow is 256 ticks after the first: 80.46 µs + 20.6 ms.
    EXPECT_EQ(t.status(20'670 * kMicrosecond), kIdle);
    EXPECT_EQ(t.status(20'680 * kMicrosecond), kT1);
}

TEST(OplTimers, RestartReloadsThePreset) {
    OplTimers t;
    t.write(0x02, 0x00, 0);
    t.write(0x04, 0x01, 0);
    t.write(0x04, 0x00, 10 * kMillisecond);  // stopped before its overflow
    t.write(0x02, 0xFF, 10 * kMillisecond);
    t.write(0x04, 0x01, 10 * kMillisecond);  // started again from FFh
    EXPECT_EQ(t.status(10 * kMillisecond + 81 * kMicrosecond), kT1);
}

TEST(OplTimers, OtherRegistersLeaveTheTimersAlone) {
    OplTimers t;
    t.write(0x20, 0xFF, 0);
    t.write(0xBD, 0xFF, 0);
    t.write(0x05, 0xFF, 0);
    EXPECT_EQ(t.status(1 * kMillisecond), kIdle);
}

}  // namespace
