#include "platform/chips/Pit8253.h"

namespace chips {

namespace {

// The input clock is the 14,318,180 Hz system crystal divided by 12: 1,193,181.67 Hz. Kept as
// that exact fraction so no rounding ever accumulates.
constexpr int64_t kCrystalHz = 14'318'180;
constexpr int64_t kCrystalDivider = 12;

constexpr int64_t kNoIrq = INT64_MAX;

constexpr uint16_t kChannel0 = 0x40;
constexpr uint16_t kControl = 0x43;

}  // namespace

int64_t Pit8253::clocksAt(platform::Nanos t) {
    __int128 n = (__int128)t * kCrystalHz;
    return int64_t(n / (kCrystalDivider * platform::kSecond));
}

platform::Nanos Pit8253::timeOfClock(int64_t clocks) {
    // Rounded up, so that the machine's time at the event already counts that clock.
    __int128 n = (__int128)clocks * kCrystalDivider * platform::kSecond;
    return platform::Nanos((n + kCrystalHz - 1) / kCrystalHz);
}

// The BIOS programs channel 0 at power-on for mode 3 with count 0 (65,536): 18.2 Hz.
Pit8253::Pit8253(platform::Machine& machine) : machine_(machine) {}

platform::Nanos Pit8253::nextEvent() const {
    return nextIrq_ == kNoIrq ? platform::kNever : timeOfClock(nextIrq_);
}

void Pit8253::runEvent(platform::Nanos) {
    // The schedule moves on before the interrupt runs, so a handler that reprograms the
    // channel starts its new period from this very clock.
    if (periodic()) {
        periodStart_ = nextIrq_;
        if (pendingDivisor_ != 0) {
            divisor_ = pendingDivisor_;
            pendingDivisor_ = 0;
        }
        nextIrq_ = periodStart_ + divisor_;
    } else {
        nextIrq_ = kNoIrq;  // modes 0 and 4 interrupt once per count written
    }
    machine_.raiseIrq(0);
}

void Pit8253::out(uint16_t port, uint8_t value) {
    if (port == kControl) writeControl(value);
    else if (port == kChannel0) writeCount(value);
    // Channels 1 (memory refresh) and 2 (speaker) drive nothing here.
}

uint8_t Pit8253::in(uint16_t port) {
    if (port != kChannel0) return 0xFF;  // the 8253 has no read-back of the control word
    uint16_t count = latched_ ? latch_ : currentCount();
    uint8_t byte = 0;
    switch (access_) {
    case Access::LowByte:
        byte = uint8_t(count);
        latched_ = false;
        break;
    case Access::HighByte:
        byte = uint8_t(count >> 8);
        latched_ = false;
        break;
    case Access::LowHigh:
    case Access::Latch:
        byte = readHighNext_ ? uint8_t(count >> 8) : uint8_t(count);
        if (readHighNext_) latched_ = false;
        readHighNext_ = !readHighNext_;
        break;
    }
    return byte;
}

void Pit8253::writeControl(uint8_t value) {
    if ((value >> 6) != 0) return;  // another channel
    Access access = Access((value >> 4) & 3);
    if (access == Access::Latch) {
        if (!latched_) {
            latch_ = currentCount();
            latched_ = true;
            readHighNext_ = false;
        }
        return;
    }
    // Bit 0 (BCD counting) is not modelled: every count is binary.
    int mode = (value >> 1) & 7;
    mode_ = mode > 5 ? mode - 4 : mode;  // 6 and 7 are aliases of 2 and 3
    access_ = access;
    highNext_ = false;
    readHighNext_ = false;
    latched_ = false;
    waitingForCount_ = true;
    pendingDivisor_ = 0;
    nextIrq_ = kNoIrq;
}

void Pit8253::writeCount(uint8_t value) {
    switch (access_) {
    case Access::LowByte: loadCount(value); break;
    case Access::HighByte: loadCount(uint32_t(value) << 8); break;
    case Access::LowHigh:
    case Access::Latch:
        if (!highNext_) {
            lowByte_ = value;
            highNext_ = true;
        } else {
            highNext_ = false;
            loadCount(lowByte_ | uint32_t(value) << 8);
        }
        break;
    }
}

void Pit8253::loadCount(uint32_t count) {
    if (count == 0) count = 65536;
    if (periodic() && !waitingForCount_) {
        pendingDivisor_ = count;  // the running period finishes with the old count
        return;
    }
    int64_t now = clocksAt(machine_.now());
    waitingForCount_ = false;
    divisor_ = count;
    periodStart_ = now;
    // Modes 1 and 5 wait for a gate edge, which channel 0 (gate tied high) never gets.
    nextIrq_ = (mode_ == 1 || mode_ == 5) ? kNoIrq : now + count;
}

uint16_t Pit8253::currentCount() const {
    if (waitingForCount_) return uint16_t(divisor_);
    int64_t elapsed = clocksAt(machine_.now()) - periodStart_;
    if (elapsed < 0) elapsed = 0;
    int64_t n = divisor_;
    int64_t value;
    if (mode_ == 2) value = n - elapsed % n;
    else if (mode_ == 3)
        value = n - 2 * (elapsed % (n / 2 > 0 ? n / 2 : 1));  // counts by two, twice a period
    else value = n - elapsed;                                 // modes 0, 1, 4, 5 count on through 0 and wrap
    return uint16_t(value);
}

}  // namespace chips
