#pragma once
// The OPL2's two timers and its status byte, on machine time.
//
// Timer 1 ticks every 288 master clocks (80.46 µs), timer 2 every 1,152 (321.8 µs). A running
// timer counts up from its preset (02h, 03h) and overflows after 256 − preset ticks, raises its
// flag unless masked and reloads. Nothing is scheduled: the state is worked out from the time
// whenever a program writes a timer register or reads the status.
#include <array>
#include <cstdint>

#include "platform/machine/Clock.h"

namespace chips {

class OplTimers {
public:
    static constexpr uint8_t kIrq = 0x80;
    static constexpr uint8_t kTimer1Flag = 0x40;
    static constexpr uint8_t kTimer2Flag = 0x20;
    // Bits 2 and 1 of an idle OPL2's status read as 1.
    static constexpr uint8_t kIdleBits = 0x06;

    void reset();
    // Writes to 02h, 03h and 04h count; every other register leaves the timers alone.
    void write(uint8_t reg, uint8_t value, platform::Nanos now);
    uint8_t status(platform::Nanos now);

    // The length of one tick of timer 0 (timer 1) or 1 (timer 2), as master clocks.
    static constexpr int64_t kTickClocks[2] = {288, 1152};

private:
    struct Timer {
        uint8_t preset = 0;
        bool running = false;
        bool masked = false;
        // Master clocks since power-on at which the running count overflows next.
        int64_t nextOverflow = 0;
    };
    void catchUp(platform::Nanos now);
    static int64_t clocksAt(platform::Nanos t);

    std::array<Timer, 2> timers_{};
    uint8_t flags_ = 0;  // kTimer1Flag, kTimer2Flag
};

}  // namespace chips
