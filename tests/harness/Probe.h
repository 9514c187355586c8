#pragma once
// A probe on the machine: a callback at a fixed period of machine time.
#include <functional>

#include "platform/machine/Machine.h"

namespace testing_support {

// A device on the machine's bus that does nothing but run a callback at a fixed period of
// machine time: it sees the game from inside every wait, as an interrupt handler would.
class Probe final : public platform::IoDevice {
public:
    using Tick = std::function<void(platform::Nanos)>;
    Probe(platform::Machine& machine, platform::Nanos first, platform::Nanos period, Tick tick)
        : machine_(machine), next_(first), period_(period), tick_(std::move(tick)) {
        machine_.attach(kPort, kPort, *this);
    }
    ~Probe() override { machine_.detach(*this); }
    uint8_t in(uint16_t) override { return 0xFF; }
    void out(uint16_t, uint8_t) override {}
    platform::Nanos nextEvent() const override { return next_; }
    void runEvent(platform::Nanos t) override {
        next_ = period_ > 0 ? t + period_ : platform::kNever;
        tick_(t);
    }

private:
    static constexpr uint16_t kPort = 0x2E0;  // nothing else answers there
    platform::Machine& machine_;
    platform::Nanos next_, period_;
    Tick tick_;
};

}  // namespace testing_support
