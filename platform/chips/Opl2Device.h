#pragma once
// The OPL2 as the CPU sees it at ports 388h (address / status) and 389h (data). Timers and
// status run on machine time here; every data write also goes, stamped, to the mixer, whose own
// Opl2 engine renders the sound.
#include <cstdint>

#include "platform/chips/OplTimers.h"
#include "platform/machine/Machine.h"

namespace platform {
class Mixer;
}

namespace chips {

class Opl2Device final : public platform::IoDevice {
public:
    static constexpr uint16_t kAddressPort = 0x388;
    static constexpr uint16_t kDataPort = 0x389;

    // mixer may be null: the chip then answers and keeps time but makes no sound.
    Opl2Device(platform::Machine& machine, platform::Mixer* mixer);
    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;

private:
    platform::Machine& machine_;
    platform::Mixer* mixer_;
    OplTimers timers_;
    uint8_t address_ = 0;
};

}  // namespace chips
