#pragma once
// A machine on a virtual clock with the OPL2 device at 388h-389h (no mixer), reached through a
// tap that keeps what the chip was sent: its registers and the order of the writes.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/chips/Opl2Device.h"
#include "platform/kits/FmMusic.h"
#include "platform/machine/Clock.h"
#include "platform/machine/Machine.h"

namespace fmtest {

class PortTap final : public platform::IoDevice {
public:
    explicit PortTap(platform::IoDevice& chip) : chip_(chip) {}
    uint8_t in(uint16_t port) override { return chip_.in(port); }
    void out(uint16_t port, uint8_t value) override {
        if ((port & 1) == 0) address_ = value;
        else {
            regs[address_] = value;
            log.emplace_back(address_, value);
        }
        chip_.out(port, value);
    }

    std::array<uint8_t, 256> regs{};               // as the chip was last sent them
    std::vector<std::pair<uint8_t, uint8_t>> log;  // every data write, in order

private:
    platform::IoDevice& chip_;
    uint8_t address_ = 0;
};

struct FmRig {
    FmRig() { machine.attach(0x388, 0x389, tap); }

    platform::VirtualClock clock;
    platform::Machine machine{clock};
    chips::Opl2Device chip{machine, nullptr};
    PortTap tap{chip};
    platform::FmMusic kit{machine};

    // The chip's F-number (10 bits) and block of a channel, as sent.
    int fnum(int ch) const { return tap.regs[size_t(0xA0 + ch)] | (tap.regs[size_t(0xB0 + ch)] & 3) << 8; }
    int block(int ch) const { return (tap.regs[size_t(0xB0 + ch)] >> 2) & 7; }
    bool keyed(int ch) const { return tap.regs[size_t(0xB0 + ch)] & 0x20; }
};

}  // namespace fmtest
