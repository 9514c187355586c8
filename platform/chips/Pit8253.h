#pragma once
// The 8253 programmable interval timer, channel 0 (ports 40h and 43h): 1,193,182 Hz input
// (the 14.318 MHz crystal divided by 12), an interrupt on IRQ 0 at every period in modes 2 and 3.
// Channels 1 and 2 are accepted and ignored.
#include <cstdint>

#include "platform/machine/Machine.h"

namespace chips {

class Pit8253 final : public platform::IoDevice {
public:
    explicit Pit8253(platform::Machine& machine);  // as the BIOS leaves it: divisor 65,536
    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;
    platform::Nanos nextEvent() const override;
    void runEvent(platform::Nanos t) override;

    // Channel 0 as last programmed, readable for tests: the divisor in input clocks (a written
    // 0 reads 65,536) and the counting mode 0-5.
    uint32_t divisor() const { return divisor_; }
    int mode() const { return mode_; }

    // Input clocks since power-on and back, both exact: tick times come from an integer count
    // of input clocks, so a periodic interrupt never drifts against machine time.
    static int64_t clocksAt(platform::Nanos t);
    static platform::Nanos timeOfClock(int64_t clocks);

private:
    enum class Access : uint8_t { Latch = 0, LowByte = 1, HighByte = 2, LowHigh = 3 };

    void writeControl(uint8_t value);
    void writeCount(uint8_t value);
    void loadCount(uint32_t count);
    uint16_t currentCount() const;
    bool periodic() const { return mode_ == 2 || mode_ == 3; }

    platform::Machine& machine_;
    int mode_ = 3;
    Access access_ = Access::LowHigh;
    uint32_t divisor_ = 65536;
    // A count is written low byte first; in lobyte/hibyte access the high byte completes it.
    bool highNext_ = false;
    uint8_t lowByte_ = 0;
    // A control word stops the channel until its new count is complete; a count written
    // without one waits for the running period to end (modes 2 and 3 reload on their own).
    bool waitingForCount_ = false;
    uint32_t pendingDivisor_ = 0;
    // The channel's running period, in input clocks since power-on.
    int64_t periodStart_ = 0;
    int64_t nextIrq_ = 65536;  // kNoIrq when no interrupt is due
    // The latch command freezes the count until it has been read.
    bool latched_ = false;
    uint16_t latch_ = 0;
    bool readHighNext_ = false;
};

}  // namespace chips
