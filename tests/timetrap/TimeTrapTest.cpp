#include "platform/kits/TimeTrap.h"

#include <gtest/gtest.h>

#include "platform/chips/Pit8253.h"

namespace {

using platform::kMillisecond;
using platform::kSecond;

// A machine with its timer and the BIOS clock's handler on IRQ 0, counting its calls.
struct TrapRig {
    platform::VirtualClock clock;
    platform::Machine machine{clock};
    chips::Pit8253 pit{machine};
    int biosTicks = 0;
    platform::TimeTrap trap{machine};

    TrapRig() {
        machine.attach(0x40, 0x43, pit);
        machine.setIrqHandler(0, [this] { ++biosTicks; });
    }
    // Runs n timer ticks at the current rate.
    void ticks(int n) {
        int64_t now = chips::Pit8253::clocksAt(machine.now());
        machine.advanceTo(chips::Pit8253::timeOfClock(now + int64_t(n) * pit.divisor()));
    }
};

TEST(TimeTrap, InstallSetsTheStandardRateAndChainsEveryTick) {
    TrapRig rig;
    rig.trap.trapSetRate(1000);
    rig.trap.trapInstall(1, 1);
    EXPECT_EQ(rig.pit.divisor(), 65536u);
    EXPECT_EQ(rig.pit.mode(), 3);
    rig.ticks(5);
    EXPECT_EQ(rig.biosTicks, 5);
}

TEST(TimeTrap, UnhookingPutsTheOldHandlerBack) {
    TrapRig rig;
    rig.trap.trapInstall(1, 1);
    rig.trap.trapInstall(1, 0);  // hooked once: the second call must not keep itself as "old"
    rig.trap.trapSetRate(500);
    rig.trap.trapInstall(0, 0);
    EXPECT_EQ(rig.pit.divisor(), 65536u);
    rig.trap.trapSetCountdown(1);
    rig.ticks(3);
    EXPECT_EQ(rig.biosTicks, 3);
    int16_t count = 0;
    EXPECT_EQ(rig.trap.trapCheck(count), 0) << "the trap no longer runs";
    EXPECT_EQ(count, 1);
}

TEST(TimeTrap, DestroyedTrapUnhooks) {
    TrapRig rig;
    {
        platform::TimeTrap other(rig.machine);
        other.trapInstall(1, 1);
    }
    rig.ticks(2);
    EXPECT_EQ(rig.biosTicks, 2);
}

class BiosClockRate : public ::testing::TestWithParam<uint16_t> {};

TEST_P(BiosClockRate, KeepsItsAveragePace) {
    TrapRig rig;
    rig.trap.trapInstall(1, 1);
    rig.trap.trapSetRate(GetParam());
    rig.machine.advance(100 * kSecond);
    // 18.2065 Hz whatever the rate: 1820.65 calls in 100 s, give or take the clocks still
    // gathering towards the next call.
    EXPECT_NEAR(rig.biosTicks, 1820.65, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Divisors, BiosClockRate, ::testing::Values(1000, 6218, 40000, 65535, 0));

TEST(TimeTrap, CountdownFiresOnceOnTheStepFromOneToZero) {
    TrapRig rig;
    rig.trap.trapInstall(1, 1);
    rig.trap.trapSetRate(1193);
    rig.trap.trapSetCountdown(3);
    int16_t count = 0;
    rig.ticks(2);
    EXPECT_EQ(rig.trap.trapCheck(count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(rig.trap.musicEventRaised());
    rig.ticks(1);
    EXPECT_TRUE(rig.trap.musicEventRaised());
    rig.ticks(4);  // running on below zero fires nothing more
    EXPECT_EQ(rig.trap.trapCheck(count), 1);
    EXPECT_EQ(count, -4);
    EXPECT_EQ(rig.trap.trapCheck(count), 0) << "a firing is reported once";
}

TEST(TimeTrap, CountdownAtZeroOrBelowNeverFires) {
    TrapRig rig;
    rig.trap.trapInstall(1, 1);
    rig.trap.trapSetRate(100);
    rig.trap.trapSetCountdown(0);
    rig.ticks(70000);  // more than the 16-bit range: the count does not wrap round to fire
    int16_t count = 0;
    EXPECT_EQ(rig.trap.trapCheck(count), 0);
    EXPECT_EQ(count, INT16_MIN);
}

TEST(TimeTrap, WithoutSignalTheFiringRaisesNoMusicEvent) {
    TrapRig rig;
    rig.trap.trapInstall(1, 0);
    rig.trap.trapSetCountdown(1);
    rig.ticks(1);
    EXPECT_FALSE(rig.trap.musicEventRaised());
    int16_t count = 0;
    EXPECT_EQ(rig.trap.trapCheck(count), 1);
}

struct AddCase {
    int16_t start, ticksRun, add, expected;
};

class AddCountdown : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddCountdown, SumsBelowZeroBecomeOne) {
    const AddCase& c = GetParam();
    TrapRig rig;
    rig.trap.trapInstall(1, 1);
    rig.trap.trapSetRate(1193);
    rig.trap.trapSetCountdown(c.start);
    rig.ticks(c.ticksRun);
    rig.trap.trapAddCountdown(c.add);
    int16_t count = 0;
    rig.trap.trapCheck(count);
    EXPECT_EQ(count, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddCountdown,
                         ::testing::Values(AddCase{2, 5, 10, 7},  // late by 3: catches up
                                           AddCase{2, 5, 2, 1},   // sum -1: fires at the next tick
                                           AddCase{2, 5, 3, 1},   // sum 0 would never fire
                                           AddCase{10, 0, -4, 6}, AddCase{30000, 0, 30000, INT16_MAX}));

}  // namespace
