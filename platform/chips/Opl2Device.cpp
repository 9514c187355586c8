#include "platform/chips/Opl2Device.h"

#include "platform/chips/Mixer.h"

namespace chips {

Opl2Device::Opl2Device(platform::Machine& machine, platform::Mixer* mixer)
    : machine_(machine), mixer_(mixer) {}

// The status answers at the address port; the data port cannot be read back on an OPL2 and
// floats.
uint8_t Opl2Device::in(uint16_t port) {
    if ((port & 1) == 0) return timers_.status(machine_.now());
    return 0xFF;
}

void Opl2Device::out(uint16_t port, uint8_t value) {
    if ((port & 1) == 0) {
        address_ = value;
        return;
    }
    platform::Nanos now = machine_.now();
    timers_.write(address_, value, now);
    if (mixer_) mixer_->oplWrite(now, address_, value);
}

}  // namespace chips
