#include "platform/pc/Pc.h"

#include "platform/chips/Dma8237.h"
#include "platform/chips/Opl2Device.h"
#include "platform/chips/Pit8253.h"
#include "platform/chips/SoundBlaster.h"

namespace platform {

struct Pc::Devices {
    explicit Devices(Machine& machine) : pit(machine), dma(machine) {}
    chips::Pit8253 pit;
    chips::Dma8237 dma;
    std::unique_ptr<chips::Opl2Device> opl;
    std::unique_ptr<chips::SoundBlaster> soundBlaster;
};

Pc::Pc(Clock& clock, Console& console, Trace& traceSink, const PcConfig& config)
    : Pc(std::make_unique<Machine>(clock), nullptr, console, traceSink, config) {}

Pc::Pc(Machine& borrowed, Console& console, Trace& traceSink, const PcConfig& config)
    : Pc(nullptr, &borrowed, console, traceSink, config) {}

Pc::Pc(std::unique_ptr<Machine> own, Machine* borrowed, Console& console, Trace& traceSink,
       const PcConfig& config)
    : ownMachine_(std::move(own)),
      console_(console),
      machine(borrowed ? *borrowed : *ownMachine_),
      data(config.dataDir),
      graphics(machine, console, traceSink, data),
      dos(machine, console, traceSink, graphics.frame(), config.driveC),
      timeTrap(machine),
      fmMusic(machine),
      sbVoc(machine),
      trace(traceSink),
      devices_(std::make_unique<Devices>(machine)) {
    Devices& d = *devices_;
    // The motherboard: timer and DMA controller (channels 0-3 and their page registers).
    machine.attach(0x40, 0x43, d.pit);
    machine.attach(0x00, 0x0F, d.dma);
    machine.attach(0x80, 0x8F, d.dma);
    if (config.soundHardware) {
        d.opl = std::make_unique<chips::Opl2Device>(machine, config.mixer);
        machine.attach(0x388, 0x389, *d.opl);
        d.soundBlaster =
            std::make_unique<chips::SoundBlaster>(machine, d.dma, config.mixer, config.sbPort, config.sbIrq);
        machine.attach(config.sbPort, uint16_t(config.sbPort + 0x0F), *d.soundBlaster);
    }
}

Pc::~Pc() {
    // The kits go after the devices; unplug the devices first so that a kit that talks to its
    // hardware while shutting down meets an empty bus rather than a destroyed card.
    Devices& d = *devices_;
    if (d.soundBlaster) machine.detach(*d.soundBlaster);
    if (d.opl) machine.detach(*d.opl);
    machine.detach(d.dma);
    machine.detach(d.pit);
}

}  // namespace platform
