#pragma once
// A machine with the DMA controller and one Sound Blaster on a virtual clock, and a tap on what
// reaches the card's DAC.
#include <cstdint>
#include <vector>

#include "platform/chips/Dma8237.h"
#include "platform/chips/SoundBlaster.h"
#include "platform/machine/Machine.h"

namespace sbtest {

using platform::kMicrosecond;
using platform::kMillisecond;
using platform::Nanos;

struct DacRun {
    Nanos start, period;
    std::vector<uint8_t> samples;
};

struct CardRig {
    explicit CardRig(uint16_t base = 0x220, int irq = 7, platform::Mixer* mixer = nullptr)
        : machine(clock), dma(machine), card(machine, dma, mixer, base, irq) {
        machine.attach(0x00, 0x0F, dma);
        machine.attach(0x80, 0x8F, dma);
        machine.attach(base, uint16_t(base + 0x0F), card);
        card.setDacSink([this](Nanos t, Nanos period, const std::vector<uint8_t>& s) {
            runs.push_back({t, period, s});
        });
    }

    // Every sample handed to the DAC, in order.
    std::vector<uint8_t> played() const {
        std::vector<uint8_t> all;
        for (const DacRun& r : runs) all.insert(all.end(), r.samples.begin(), r.samples.end());
        return all;
    }

    platform::VirtualClock clock;
    platform::Machine machine;
    chips::Dma8237 dma;
    chips::SoundBlaster card;
    std::vector<DacRun> runs;
};

}  // namespace sbtest
