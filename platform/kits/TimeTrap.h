#pragma once
// TIMETRAP: the timer interrupt (8253 channel 0, IRQ 0) and the tick countdown that paces music.
#include <cstdint>

#include "platform/machine/Machine.h"

namespace platform {

class TimeTrap {
public:
    explicit TimeTrap(Machine& machine);
    ~TimeTrap();

    void trapInstall(int16_t on, int16_t signal);  // hook (once) / unhook IRQ 0; divisor 0
    void trapSetRate(uint16_t divisor);            // channel 0, mode 3; 0 stands for 65,536
    void trapSetCountdown(int16_t n);
    void trapAddCountdown(int16_t n);   // a sum below 0 becomes 1
    int16_t trapCheck(int16_t& count);  // 1 once after a firing, else 0

    // The music event: raised by a firing when installed with signal != 0.
    bool musicEventRaised() const { return musicEvent_; }
    void clearMusicEvent() { musicEvent_ = false; }

private:
    void tick();  // the interrupt service routine

    Machine& machine_;
    Machine::Handler oldVector_;
    bool installed_ = false;
    bool signal_ = false;
    int16_t countdown_ = 0;
    bool fired_ = false;
    bool musicEvent_ = false;
    bool inService_ = false;
    // The BIOS clock keeps its 18.2 Hz on average: the old vector is chained every 65,536
    // input clocks' worth of ticks.
    uint32_t divisor_ = 65536;
    uint32_t chainAccumulator_ = 0;
};

}  // namespace platform
