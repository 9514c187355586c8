/*
 * Checks the timer chip through its ports and its interrupts, on simulated time. A rig attaches
 * the chip to the machine and notes the time of each IRQ 0; the tests write control words and
 * counts, move the machine's time on and compare the result with exact timer clocks. Start times
 * are read after programming, since counting begins when the high byte is written.
 */
#include "platform/chips/Pit8253.h"

#include <gtest/gtest.h>

namespace {

using platform::kSecond;

struct PitRig {
    // The clock, machine and chip must be declared in this order, because each is built from the
    // one before it.
    platform::VirtualClock clock;
    platform::Machine machine{clock};
    chips::Pit8253 pit{machine};
    std::vector<platform::Nanos> irqs;

    PitRig() {
        machine.attach(0x40, 0x43, pit);
        machine.setIrqHandler(0, [this] { irqs.push_back(machine.now()); });
    }
    // Sends the low byte first, then the high one, as the control words used here ask: 6218 goes
    // out as 0x4A, 0x18.
    void program(uint8_t control, uint16_t count) {
        machine.out(0x43, control);
        machine.out(0x40, uint8_t(count));
        machine.out(0x40, uint8_t(count >> 8));
    }
};

TEST(Pit8253, PowersOnAtTheBiosRate) {
    PitRig rig;
    EXPECT_EQ(rig.pit.mode(), 3);
    EXPECT_EQ(rig.pit.divisor(), 65536u);
    rig.machine.advanceTo(10 * kSecond);
    // 1,193,181.67 / 65,536 = 18.2065 Hz.
    EXPECT_EQ(rig.irqs.size(), 182u);
    EXPECT_EQ(rig.irqs[0], chips::Pit8253::timeOfClock(65536));
}

TEST(Pit8253, PeriodicTicksDoNotDrift) {
    PitRig rig;
    rig.program(0x36, 6218);
    platform::Nanos start = rig.machine.now();
    rig.machine.advanceTo(start + 3600 * kSecond);
    int64_t startClock = chips::Pit8253::clocksAt(start);
    int64_t endClock = chips::Pit8253::clocksAt(start + 3600 * kSecond);
    ASSERT_EQ(int64_t(rig.irqs.size()), (endClock - startClock) / 6218);
    // Hitting the exact clock after some 690,800 periods shows that rounding to nanoseconds does
    // not add up from tick to tick.
    EXPECT_EQ(rig.irqs.back(), chips::Pit8253::timeOfClock(startClock + 6218 * int64_t(rig.irqs.size())));
}

TEST(Pit8253, ControlWordWaitsForTheWholeCount) {
    PitRig rig;
    rig.machine.out(0x43, 0x34);  // mode 2, lobyte/hibyte
    rig.machine.out(0x40, 0xE8);
    rig.machine.advanceTo(kSecond);
    EXPECT_TRUE(rig.irqs.empty()) << "the channel is stopped until the high byte arrives";
    rig.machine.out(0x40, 0x03);  // 1000
    EXPECT_EQ(rig.pit.divisor(), 1000u);
    EXPECT_EQ(rig.pit.mode(), 2);
    rig.machine.advance(kSecond);
    EXPECT_EQ(rig.irqs.size(), 1193u);
    EXPECT_EQ(rig.irqs[0], chips::Pit8253::timeOfClock(chips::Pit8253::clocksAt(kSecond) + 1000));
}

TEST(Pit8253, ZeroCountMeans65536) {
    PitRig rig;
    // A count of 1000 goes first because 65536 is also the divisor at power-on.
    rig.program(0x36, 1000);
    rig.program(0x36, 0);
    EXPECT_EQ(rig.pit.divisor(), 65536u);
}

TEST(Pit8253, CountWithoutControlWordWaitsForTheReload) {
    PitRig rig;
    rig.program(0x34, 1000);
    int64_t start = chips::Pit8253::clocksAt(rig.machine.now());
    rig.machine.advanceTo(chips::Pit8253::timeOfClock(start + 500));
    rig.machine.out(0x40, 0xD0);
    rig.machine.out(0x40, 0x07);  // 2000
    // The running period still ends at 1000 and the next lasts 2000, hence 3000; an immediate
    // change would tick at 2500.
    rig.machine.advanceTo(chips::Pit8253::timeOfClock(start + 3000));
    ASSERT_EQ(rig.irqs.size(), 2u);
    EXPECT_EQ(rig.irqs[0], chips::Pit8253::timeOfClock(start + 1000));
    EXPECT_EQ(rig.irqs[1], chips::Pit8253::timeOfClock(start + 3000));
}

TEST(Pit8253, LatchFreezesTheCount) {
    PitRig rig;
    rig.program(0x34, 1000);
    int64_t start = chips::Pit8253::clocksAt(rig.machine.now());
    rig.machine.advanceTo(chips::Pit8253::timeOfClock(start + 300));
    // Control word 0 latches channel 0 at 1000 - 300 = 700; the 100 clocks that follow show only
    // in the second pair of reads.
    rig.machine.out(0x43, 0x00);
    rig.machine.advanceTo(chips::Pit8253::timeOfClock(start + 400));
    uint16_t low = rig.machine.in(0x40);
    uint16_t high = rig.machine.in(0x40);
    EXPECT_EQ(low | high << 8, 700);
    low = rig.machine.in(0x40);
    high = rig.machine.in(0x40);
    EXPECT_EQ(low | high << 8, 600) << "the latch is released once read";
}

TEST(Pit8253, ModeZeroInterruptsOnce) {
    PitRig rig;
    rig.program(0x30, 5000);
    // A repeating mode would tick about 238 times in this second.
    rig.machine.advance(kSecond);
    EXPECT_EQ(rig.irqs.size(), 1u);
}

}  // namespace
