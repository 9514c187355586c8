#pragma once
// SBVOC: the Sound Blaster's DSP (base + 6/Ah/Ch/Eh), DMA channel 1 and one IRQ; plays the
// Creative Voice File block chain in conventional memory in the background.
#include <cstdint>

#include "platform/machine/Machine.h"

namespace platform {

class SbVoc {
public:
    explicit SbVoc(Machine& machine);
    ~SbVoc();

    int16_t dspSetPort(int16_t port);   // 210h..260h by 10h (default 220h), else -1
    int16_t dspSetIrq(int16_t irq);     // 2, 3, 5, 7 (default 7), else -1
    int16_t dspInit();                  // 0 ok, 1 old DSP, 2 no DSP, 3 no interrupt
    void dspSpeaker(int16_t on);
    int16_t dspPlay(uint32_t address);  // physical address of a block chain; 1 if busy
    int16_t dspStatus(int16_t& x, int16_t& rate);  // 0 idle, else playing
    void dspStop();

    int16_t port() const { return port_; }
    int16_t irq() const { return irq_; }

private:
    // (members are the implementer's)
    Machine& machine_;
    int16_t port_ = 0x220;
    int16_t irq_ = 7;
};

}  // namespace platform
