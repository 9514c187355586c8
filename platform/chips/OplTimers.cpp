#include "platform/chips/OplTimers.h"

#include "platform/chips/Opl2.h"

namespace chips {

using platform::Nanos;

namespace {
constexpr uint8_t FlagTable[2] = {OplTimers::kTimer1Flag, OplTimers::kTimer2Flag};
}

int64_t OplTimers::clocksAt(Nanos t) { return int64_t((__int128)t * Opl2::kMasterClock / platform::kSecond); }

void OplTimers::reset() {
    timers_ = {};
    flags_ = 0;
}

// Brings both timers up to now: every overflow that has passed since the last look raises its
// flag once (a flag is a flag, however many times it was raised) and moves the next overflow
// on by whole periods of the preset in force.
void OplTimers::catchUp(Nanos now) {
    int64_t clock = clocksAt(now);
    for (size_t i = 0; i < 2; ++i) {
        Timer& t = timers_[i];
        if (!t.running || clock < t.nextOverflow) continue;
        int64_t period = (256 - t.preset) * kTickClocks[i];
        int64_t overflows = (clock - t.nextOverflow) / period + 1;
        t.nextOverflow += overflows * period;
        if (!t.masked) flags_ |= FlagTable[i];
    }
}

void OplTimers::write(uint8_t reg, uint8_t value, Nanos now) {
    if (reg != 0x02 && reg != 0x03 && reg != 0x04) return;
    catchUp(now);
    if (reg == 0x02 || reg == 0x03) {
        timers_[reg - 0x02].preset = value;  // takes effect at the next load or overflow
        return;
    }
    if (value & 0x80) {  // flag reset; the other bits are ignored
        flags_ = 0;
        return;
    }
    int64_t clock = clocksAt(now);
    for (size_t i = 0; i < 2; ++i) {
        Timer& t = timers_[i];
        t.masked = value & (i == 0 ? 0x40 : 0x20);
        bool start = value & (i == 0 ? 0x01 : 0x02);
        if (start && !t.running) t.nextOverflow = clock + (256 - t.preset) * kTickClocks[i];
        t.running = start;
    }
}

uint8_t OplTimers::status(Nanos now) {
    catchUp(now);
    uint8_t s = flags_ | kIdleBits;
    if (flags_) s |= kIrq;
    return s;
}

}  // namespace chips
