#pragma once
// A Sound Blaster's DSP at a base port (2x6h reset, 2xAh read, 2xCh write/status, 2xEh data
// available / 8-bit IRQ acknowledge) on one IRQ, taking its samples from DMA channel 1.
//
// The DSP answers as version 2.01. A single-cycle transfer (14h) takes its bytes from the DMA
// channel when it starts, hands them to the mixer stamped with their machine time, and raises
// the IRQ when the last one has played. Silence (80h) keeps the same timing without samples.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/machine/Machine.h"

namespace platform {
class Mixer;
}

namespace chips {

class Dma8237;

class SoundBlaster final : public platform::IoDevice {
public:
    static constexpr int kDmaChannel = 1;
    // Reset: the line must stay high this long to count; AAh is ready this long after it fell.
    static constexpr platform::Nanos kResetPulse = 3 * platform::kMicrosecond;
    static constexpr platform::Nanos kResetLatency = 20 * platform::kMicrosecond;
    // F2h: the interrupt follows the command after about this long.
    static constexpr platform::Nanos kIrqCommandLatency = 10 * platform::kMicrosecond;

    // Everything that reaches the DAC, as the mixer gets it: a tap for tools and tests.
    using DacSink =
        std::function<void(platform::Nanos t, platform::Nanos period, const std::vector<uint8_t>&)>;

    // mixer may be null: the card then answers and keeps time but makes no sound.
    SoundBlaster(platform::Machine& machine, Dma8237& dma, platform::Mixer* mixer, uint16_t basePort = 0x220,
                 int irq = 7);
    uint16_t basePort() const { return base_; }
    int irq() const { return irq_; }
    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;
    platform::Nanos nextEvent() const override;
    void runEvent(platform::Nanos t) override;

    void setDacSink(DacSink sink) { dacSink_ = std::move(sink); }
    bool speakerOn() const { return speaker_; }
    bool irqPending() const { return irqPending_; }  // raised and not yet acknowledged at 2xEh
    // The time constant's sample period: 256 - TC microseconds.
    platform::Nanos samplePeriod() const;

private:
    // A transfer under way: DMA samples (14h) or silence (80h), possibly halted (D0h).
    struct Transfer {
        bool active = false;
        bool silence = false;
        bool halted = false;
        platform::Nanos start = 0;  // when the current run began (command or D4h)
        platform::Nanos period = 0;
        uint32_t length = 0;     // samples this run still has to play
        uint32_t delivered = 0;  // of those, how many the DMA channel could give
    };

    void command(uint8_t byte);
    void execute(uint8_t op);
    void reset(platform::Nanos t);
    void startTransfer(platform::Nanos t, bool silence, uint32_t length);
    void startRun(platform::Nanos t);
    void halt(platform::Nanos t);
    void resume(platform::Nanos t);
    void stopTransfer(platform::Nanos t);
    uint32_t samplesPlayed(platform::Nanos t) const;
    void directDac(uint8_t sample);
    void toDac(platform::Nanos t, platform::Nanos period, std::vector<uint8_t> samples);
    void setSpeaker(bool on);
    void answerReset();
    bool dataAvailable();
    void raise();

    platform::Machine& machine_;
    Dma8237& dma_;
    platform::Mixer* mixer_;
    uint16_t base_;
    int irq_;

    DacSink dacSink_;
    std::deque<uint8_t> output_;  // bytes waiting at 2xAh
    uint8_t lastRead_ = 0xAA;
    bool resetLine_ = false;
    platform::Nanos resetRaisedAt_ = 0;
    platform::Nanos resetAnswerAt_ = platform::kNever;  // AAh becomes readable then
    bool listening_ = true;                             // false from a reset until its AAh is out
    uint8_t op_ = 0;                                    // the command collecting its argument bytes
    std::vector<uint8_t> args_;
    int argsWanted_ = 0;
    uint8_t timeConstant_ = 0;
    bool speaker_ = false;
    bool irqPending_ = false;
    platform::Nanos irqCommandAt_ = platform::kNever;
    Transfer transfer_;
};

}  // namespace chips
