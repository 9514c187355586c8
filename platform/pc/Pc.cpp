#include "platform/pc/Pc.h"

namespace platform {

Pc::Pc(Clock& clock, Console& console, Trace& traceSink, const PcConfig& config)
    : Pc(std::make_unique<Machine>(clock), nullptr, console, traceSink, config) {}

Pc::Pc(Machine& borrowed, Console& console, Trace& traceSink, const PcConfig& config)
    : Pc(nullptr, &borrowed, console, traceSink, config) {}

Pc::Pc(std::unique_ptr<Machine> own, Machine* borrowed, Console& console, Trace& traceSink,
       const PcConfig& config)
    : ownMachine_(std::move(own)),
      machine(borrowed ? *borrowed : *ownMachine_),
      data(config.dataDir),
      graphics(machine, console, traceSink, data),
      dos(machine, console, traceSink, graphics.frame(), config.driveC),
      timeTrap(machine),
      fmMusic(machine),
      sbVoc(machine),
      trace(traceSink),
      pit_(machine),
      dma_(machine) {
    // The motherboard: timer and DMA controller (channels 0-3 and their page registers).
    machine.attach(0x40, 0x43, pit_);
    machine.attach(0x00, 0x0F, dma_);
    machine.attach(0x80, 0x8F, dma_);
    if (config.soundHardware) {
        opl_ = std::make_unique<chips::Opl2Device>(machine, config.mixer);
        machine.attach(0x388, 0x389, *opl_);
        soundBlaster_ = std::make_unique<chips::SoundBlaster>(machine, dma_, config.mixer,
                                                              config.sbPort, config.sbIrq);
        machine.attach(config.sbPort, uint16_t(config.sbPort + 0x0F), *soundBlaster_);
    }
}

Pc::~Pc() {
    // The kits go after the devices; unplug the devices first so that a kit that talks to its
    // hardware while shutting down meets an empty bus rather than a destroyed card.
    if (soundBlaster_) machine.detach(*soundBlaster_);
    if (opl_) machine.detach(*opl_);
    machine.detach(dma_);
    machine.detach(pit_);
}

}  // namespace platform
