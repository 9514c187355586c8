#include "platform/chips/SoundBlaster.h"

#include <algorithm>

#include "platform/chips/Dma8237.h"
#include "platform/chips/Mixer.h"

namespace chips {

using platform::Nanos;

namespace {

// Port offsets from the base.
constexpr uint16_t kResetPort = 0x06;
constexpr uint16_t kReadPort = 0x0A;
constexpr uint16_t kWritePort = 0x0C;
constexpr uint16_t kStatusPort = 0x0E;

constexpr uint8_t kResetAnswer = 0xAA;
constexpr uint8_t kVersionMajor = 2;
constexpr uint8_t kVersionMinor = 1;

// Argument bytes each command takes after itself; commands not listed take none.
int argumentCount(uint8_t op) {
    switch (op) {
    case 0x10: return 1;  // direct DAC: the sample
    case 0x14: return 2;  // 8-bit single-cycle DMA: length - 1, low then high
    case 0x40: return 1;  // time constant
    case 0x80: return 2;  // silence: length - 1, low then high
    case 0xE0: return 1;  // identification: the byte to invert
    case 0xE4: return 1;  // write test register
    default: return 0;
    }
}

}  // namespace

SoundBlaster::SoundBlaster(platform::Machine& machine, Dma8237& dma, platform::Mixer* mixer,
                           uint16_t basePort, int irq)
    : machine_(machine), dma_(dma), mixer_(mixer), base_(basePort), irq_(irq) {}

Nanos SoundBlaster::samplePeriod() const {
    // rate = 1,000,000 / (256 - TC), so one sample lasts exactly 256 - TC microseconds.
    return Nanos(256 - timeConstant_) * platform::kMicrosecond;
}

// --- port side ---

uint8_t SoundBlaster::in(uint16_t port) {
    switch (uint16_t(port - base_)) {
    case kReadPort:
        // An empty queue reads the last byte again, as the latch on the card does.
        if (dataAvailable()) {
            lastRead_ = output_.front();
            output_.pop_front();
        }
        return lastRead_;
    case kWritePort: return 0x7F;  // bit 7 clear: always ready for the next byte
    case kStatusPort:
        irqPending_ = false;  // reading here is the 8-bit interrupt's acknowledge
        return dataAvailable() ? 0xFF : 0x7F;
    default: return 0xFF;
    }
}

void SoundBlaster::out(uint16_t port, uint8_t value) {
    switch (uint16_t(port - base_)) {
    case kResetPort:
        if ((value & 1) && !resetLine_) {
            resetLine_ = true;
            resetRaisedAt_ = machine_.now();
            reset(machine_.now());
        } else if (!(value & 1) && resetLine_) {
            resetLine_ = false;
            // A pulse shorter than 3 us does not bring the DSP out of reset: it stays deaf until
            // a proper one.
            if (machine_.now() - resetRaisedAt_ >= kResetPulse)
                resetAnswerAt_ = machine_.now() + kResetLatency;
        }
        break;
    case kWritePort:
        answerReset();
        if (listening_) command(value);
        break;
    default: break;
    }
}

void SoundBlaster::answerReset() {
    if (resetAnswerAt_ <= machine_.now()) {
        resetAnswerAt_ = platform::kNever;
        output_.push_back(kResetAnswer);
        listening_ = true;
    }
}

bool SoundBlaster::dataAvailable() {
    answerReset();
    return !output_.empty();
}

void SoundBlaster::reset(Nanos t) {
    stopTransfer(t);
    if (mixer_) mixer_->dacStop(t);
    setSpeaker(false);
    output_.clear();
    argsWanted_ = 0;
    args_.clear();
    irqPending_ = false;
    irqCommandAt_ = platform::kNever;
    resetAnswerAt_ = platform::kNever;
    listening_ = false;
}

// --- commands ---

void SoundBlaster::command(uint8_t byte) {
    if (argsWanted_ > 0) {
        args_.push_back(byte);
        if (int(args_.size()) == argsWanted_) {
            argsWanted_ = 0;
            execute(op_);
        }
        return;
    }
    op_ = byte;
    args_.clear();
    argsWanted_ = argumentCount(byte);
    if (argsWanted_ == 0) execute(op_);
}

void SoundBlaster::execute(uint8_t op) {
    Nanos now = machine_.now();
    auto length = [&] { return uint32_t(args_[0] | args_[1] << 8) + 1; };
    switch (op) {
    case 0x10: directDac(args_[0]); break;
    case 0x14: startTransfer(now, false, length()); break;
    case 0x40: timeConstant_ = args_[0]; break;
    case 0x80: startTransfer(now, true, length()); break;
    case 0xD0: halt(now); break;
    case 0xD1: setSpeaker(true); break;
    case 0xD3: setSpeaker(false); break;
    case 0xD4: resume(now); break;
    case 0xD8: output_.push_back(speaker_ ? 0xFF : 0x00); break;
    case 0xE0: output_.push_back(uint8_t(~args_[0])); break;
    case 0xE1:
        output_.push_back(kVersionMajor);
        output_.push_back(kVersionMinor);
        break;
    case 0xF2: irqCommandAt_ = now + kIrqCommandLatency; break;
    default: break;  // commands of later cards: ignored
    }
}

void SoundBlaster::setSpeaker(bool on) {
    speaker_ = on;
    if (mixer_) mixer_->dacSpeaker(machine_.now(), on);
}

void SoundBlaster::directDac(uint8_t sample) {
    // The DAC holds the value until the next one; a program writing them at the time
    // constant's rate gets back-to-back samples.
    toDac(machine_.now(), samplePeriod(), {sample});
}

void SoundBlaster::toDac(Nanos t, Nanos period, std::vector<uint8_t> samples) {
    if (samples.empty()) return;
    if (dacSink_) dacSink_(t, period, samples);
    if (mixer_) mixer_->dacPlay(t, period, std::move(samples));
}

// --- transfers ---

void SoundBlaster::startTransfer(Nanos t, bool silence, uint32_t length) {
    // A new transfer replaces one still under way.
    stopTransfer(t);
    transfer_ = Transfer{};
    transfer_.active = true;
    transfer_.silence = silence;
    transfer_.period = samplePeriod();
    transfer_.length = length;
    startRun(t);
}

void SoundBlaster::startRun(Nanos t) {
    transfer_.start = t;
    if (transfer_.silence) {
        transfer_.delivered = transfer_.length;
        return;
    }
    // The DSP asks the channel for every byte of the run. A masked or unprogrammed channel
    // gives none and a short count gives fewer: the DSP then plays what it got and waits for
    // the rest, without an interrupt, as the card hangs on a missing acknowledge.
    std::vector<uint8_t> samples(transfer_.length);
    transfer_.delivered = uint32_t(dma_.peek(kDmaChannel, samples.data(), samples.size()));
    samples.resize(transfer_.delivered);
    toDac(t, transfer_.period, std::move(samples));
}

uint32_t SoundBlaster::samplesPlayed(Nanos t) const {
    if (!transfer_.active || transfer_.halted || t <= transfer_.start) return 0;
    Nanos played = (t - transfer_.start) / transfer_.period;
    return uint32_t(std::min<Nanos>(played, transfer_.delivered));
}

void SoundBlaster::halt(Nanos t) {
    if (!transfer_.active || transfer_.halted) return;
    uint32_t played = samplesPlayed(t);
    if (!transfer_.silence) dma_.advance(kDmaChannel, played);
    transfer_.length -= played;
    transfer_.halted = true;
    if (mixer_) mixer_->dacStop(t);
}

void SoundBlaster::resume(Nanos t) {
    if (!transfer_.active || !transfer_.halted) return;
    transfer_.halted = false;
    startRun(t);
}

void SoundBlaster::stopTransfer(Nanos t) {
    if (!transfer_.active) return;
    uint32_t played = samplesPlayed(t);
    if (!transfer_.silence) dma_.advance(kDmaChannel, played);
    if (mixer_ && !transfer_.halted) mixer_->dacStop(t);
    transfer_.active = false;
}

// --- time ---

Nanos SoundBlaster::nextEvent() const {
    Nanos next = irqCommandAt_;
    if (transfer_.active && !transfer_.halted && transfer_.delivered == transfer_.length)
        next = std::min(next, transfer_.start + Nanos(transfer_.length) * transfer_.period);
    return next;
}

void SoundBlaster::runEvent(Nanos t) {
    if (irqCommandAt_ <= t) {
        irqCommandAt_ = platform::kNever;
        raise();
    }
    if (transfer_.active && !transfer_.halted && transfer_.delivered == transfer_.length &&
        transfer_.start + Nanos(transfer_.length) * transfer_.period <= t) {
        // The last sample has played. The state is settled before the interrupt, whose
        // handler usually starts the next transfer at once.
        if (!transfer_.silence) dma_.advance(kDmaChannel, transfer_.length);
        transfer_.active = false;
        raise();
    }
}

void SoundBlaster::raise() {
    irqPending_ = true;
    machine_.raiseIrq(irq_);
}

}  // namespace chips
