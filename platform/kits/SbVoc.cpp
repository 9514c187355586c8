#include "platform/kits/SbVoc.h"

#include <algorithm>

namespace platform {

namespace {

// DSP ports, as offsets from the base.
constexpr uint16_t kResetPort = 0x06;
constexpr uint16_t kReadPort = 0x0A;
constexpr uint16_t kWritePort = 0x0C;
constexpr uint16_t kStatusPort = 0x0E;

// DMA channel 1 on the 8237 and its page register.
constexpr uint16_t kDmaAddressPort = 0x02;
constexpr uint16_t kDmaCountPort = 0x03;
constexpr uint16_t kDmaMaskPort = 0x0A;
constexpr uint16_t kDmaModePort = 0x0B;
constexpr uint16_t kDmaFlipFlopPort = 0x0C;
constexpr uint16_t kDmaPagePort = 0x83;
constexpr uint8_t kMaskChannel1 = 0x05;
constexpr uint8_t kUnmaskChannel1 = 0x01;
constexpr uint8_t kModeSingleRead1 = 0x49;  // single mode, memory to device, no auto-init

// Waits, in machine time. The DSP answers a reset within about 100 us.
constexpr Nanos kResetHold = 3 * kMicrosecond;
constexpr Nanos kResetTimeout = 200 * kMicrosecond;
constexpr Nanos kResetPoll = 5 * kMicrosecond;
constexpr Nanos kReadTimeout = 200 * kMicrosecond;
constexpr Nanos kReadPoll = 2 * kMicrosecond;
constexpr Nanos kIrqTimeout = 2 * kMillisecond;
constexpr Nanos kIrqPoll = 50 * kMicrosecond;
// Writes may come from the interrupt handler, where time does not pass: a fixed number of
// status reads instead. The card is never busy for long, a missing one always.
constexpr int kWritePolls = 256;

// The interrupt test: a few samples at 22 kHz from the bottom of memory. Reset has turned the
// speaker off, so whatever those bytes hold never sounds.
constexpr uint32_t kTestAddress = 0;
constexpr uint32_t kTestLength = 4;
constexpr uint8_t kTestTimeConstant = 0xD3;

constexpr uint16_t kMinimumVersion = 0x0103;
constexpr uint32_t kPage = 0x10000;  // DMA channel 1 cannot cross a 64 KB physical page
// Blocks walked in a row without one that plays: ends chains that loop over nothing.
constexpr int kMaxSilentBlocks = 4096;

enum BlockType : uint8_t {
    kEnd = 0,
    kSoundData = 1,
    kContinuation = 2,
    kSilence = 3,
    kMarker = 4,
    kText = 5,
    kRepeatStart = 6,
    kRepeatEnd = 7,
    kExtended = 8,
    kSoundDataNew = 9,
};

uint8_t timeConstantFor(uint32_t rate) {
    if (rate == 0) return 0;
    long tc = 256 - long((1'000'000 + rate / 2) / rate);
    return uint8_t(std::clamp(tc, 0L, 255L));
}

}  // namespace

SbVoc::SbVoc(Machine& machine) : machine_(machine) {}

SbVoc::~SbVoc() {
    // The card may already be gone: only the vector is put back, no port is touched.
    unhook();
}

// --- settings ---

int16_t SbVoc::dspSetPort(int16_t port) {
    if (port < 0x210 || port > 0x260 || (port & 0x0F) != 0) return -1;
    if (port != port_) {
        if (playing_) dspStop();
        cardReady_ = false;
        port_ = port;
    }
    return 0;
}

int16_t SbVoc::dspSetIrq(int16_t irq) {
    if (irq != 2 && irq != 3 && irq != 5 && irq != 7) return -1;
    if (irq != irq_) {
        if (playing_) dspStop();
        cardReady_ = false;
        irq_ = irq;
    }
    return 0;
}

// --- DSP access ---

bool SbVoc::writeDsp(uint8_t value) {
    for (int i = 0; i < kWritePolls; ++i)
        if (!(machine_.in(uint16_t(port_ + kWritePort)) & 0x80)) {
            machine_.out(uint16_t(port_ + kWritePort), value);
            return true;
        }
    return false;
}

int SbVoc::readDsp() {
    for (Nanos waited = 0; waited <= kReadTimeout; waited += kReadPoll) {
        if (machine_.in(uint16_t(port_ + kStatusPort)) & 0x80)
            return machine_.in(uint16_t(port_ + kReadPort));
        machine_.advance(kReadPoll);
    }
    return -1;
}

bool SbVoc::resetDsp() {
    machine_.out(uint16_t(port_ + kResetPort), 1);
    machine_.advance(kResetHold);
    machine_.out(uint16_t(port_ + kResetPort), 0);
    // Nothing at the port reads FFh: "data available", but never AAh.
    for (Nanos waited = 0; waited <= kResetTimeout; waited += kResetPoll) {
        if ((machine_.in(uint16_t(port_ + kStatusPort)) & 0x80) &&
            machine_.in(uint16_t(port_ + kReadPort)) == 0xAA)
            return true;
        machine_.advance(kResetPoll);
    }
    return false;
}

bool SbVoc::interruptArrives() {
    testIrqSeen_ = false;
    hook(Hook::Test);
    programDma(kTestAddress, kTestLength);
    bool sent = writeDsp(0x40) && writeDsp(kTestTimeConstant) && writeDsp(0x14) &&
                writeDsp(uint8_t(kTestLength - 1)) && writeDsp(0);
    for (Nanos waited = 0; sent && !testIrqSeen_ && waited < kIrqTimeout; waited += kIrqPoll)
        machine_.advance(kIrqPoll);
    if (!testIrqSeen_) writeDsp(0xD0);  // the interrupt went elsewhere: leave the card quiet
    maskChannel();
    unhook();
    return testIrqSeen_;
}

int16_t SbVoc::dspInit() {
    if (playing_) {
        // The reset below cuts what is playing; the chain ends with it.
        playing_ = false;
        maskChannel();
        unhook();
    }
    cardReady_ = false;
    if (!resetDsp()) return 2;
    if (!writeDsp(0xE0) || !writeDsp(0xAA) || readDsp() != 0x55) return 2;
    if (!writeDsp(0xE1)) return 2;
    int major = readDsp();
    int minor = readDsp();
    if (major < 0 || minor < 0) return 2;
    if ((major << 8 | minor) < kMinimumVersion) return 1;
    if (!interruptArrives()) return 3;
    writeDsp(0xD1);
    cardReady_ = true;
    return 0;
}

void SbVoc::dspSpeaker(int16_t on) { writeDsp(on ? 0xD1 : 0xD3); }

// --- interrupt ---

void SbVoc::hook(Hook mode) {
    if (hooked_ == Hook::None) {
        hookedIrq_ = irq_;
        oldHandler_ = machine_.setIrqHandler(irq_, [this] { onIrq(); });
    }
    hooked_ = mode;
}

void SbVoc::unhook() {
    if (hooked_ == Hook::None) return;
    machine_.setIrqHandler(hookedIrq_, std::move(oldHandler_));
    oldHandler_ = nullptr;
    hooked_ = Hook::None;
}

void SbVoc::onIrq() {
    // Reading 2xEh acknowledges the DSP; the machine has no interrupt controller to be given
    // its end-of-interrupt, the line is ready again as soon as the handler returns.
    machine_.in(uint16_t(port_ + kStatusPort));
    if (hooked_ == Hook::Test) {
        testIrqSeen_ = true;
        return;
    }
    if (hooked_ == Hook::Play && playing_) playOn();
}

// --- DMA ---

void SbVoc::maskChannel() { machine_.out(kDmaMaskPort, kMaskChannel1); }

void SbVoc::programDma(uint32_t address, uint32_t length) {
    uint16_t offset = uint16_t(address);
    uint16_t count = uint16_t(length - 1);
    machine_.out(kDmaMaskPort, kMaskChannel1);
    machine_.out(kDmaFlipFlopPort, 0);
    machine_.out(kDmaModePort, kModeSingleRead1);
    machine_.out(kDmaAddressPort, uint8_t(offset));
    machine_.out(kDmaAddressPort, uint8_t(offset >> 8));
    machine_.out(kDmaCountPort, uint8_t(count));
    machine_.out(kDmaCountPort, uint8_t(count >> 8));
    machine_.out(kDmaPagePort, uint8_t(address >> 16));
    machine_.out(kDmaMaskPort, kUnmaskChannel1);
}

// --- playback ---

int16_t SbVoc::dspPlay(uint32_t address) {
    if (playing_) return 1;
    if (!cardReady_) return 2;  // no card answered dspInit here: nothing would ever end
    chain_ = Chain{};
    chain_.next = address;
    playing_ = true;
    hook(Hook::Play);
    if (!startNextBlock()) finish();
    return 0;
}

int16_t SbVoc::dspStatus(int16_t& x, int16_t& rate) {
    x = int16_t(chain_.marker);
    rate = playing_ ? int16_t(std::min(1'000'000 / (256 - chain_.timeConstant), 32767)) : 0;
    return playing_ ? 1 : 0;
}

void SbVoc::dspStop() {
    writeDsp(0xD0);
    playing_ = false;
    chain_ = Chain{};
    writeDsp(0xD3);
    maskChannel();
    unhook();
}

void SbVoc::finish() {
    playing_ = false;
    maskChannel();
    unhook();
}

void SbVoc::playOn() {
    if (chain_.dataLeft > 0) startPiece();
    else if (!startNextBlock()) finish();
}

bool SbVoc::readByte(uint32_t address, uint8_t& value) const {
    if (address >= Machine::kMemorySize) return false;
    value = machine_.memory()[address];
    return true;
}

bool SbVoc::readWord(uint32_t address, uint16_t& value) const {
    uint8_t lo, hi;
    if (!readByte(address, lo) || !readByte(address + 1, hi)) return false;
    value = uint16_t(lo | hi << 8);
    return true;
}

bool SbVoc::startNextBlock() {
    for (int walked = 0; walked < kMaxSilentBlocks; ++walked) {
        uint32_t at = chain_.next;
        uint8_t type, l0, l1, l2;
        // A chain that runs off the end of memory ends there, as if a terminator stood there.
        if (!readByte(at, type) || type == kEnd) return false;
        if (!readByte(at + 1, l0) || !readByte(at + 2, l1) || !readByte(at + 3, l2)) return false;
        uint32_t length = uint32_t(l0) | uint32_t(l1) << 8 | uint32_t(l2) << 16;
        uint32_t body = at + 4;
        chain_.next = body + length;
        switch (type) {
        case kSoundData: {
            uint8_t tc, pack;
            if (length < 2 || !readByte(body, tc) || !readByte(body + 1, pack)) break;
            if (chain_.extended) {
                // The extended block's settings stand in for this block's own: its time constant
                // and pack byte hold, whatever this block carries in their place.
                tc = chain_.extendedTc;
                pack = chain_.extendedPack;
                chain_.extended = false;
            }
            chain_.timeConstant = tc;
            // Packed (ADPCM) data needs other DSP commands; it is skipped.
            if (pack == 0 && beginData(body + 2, length - 2)) return true;
            break;
        }
        case kContinuation:
            if (beginData(body, length)) return true;
            break;
        case kSilence: {
            uint16_t samples;
            uint8_t tc;
            if (length < 3 || !readWord(body, samples) || !readByte(body + 2, tc)) break;
            startSilence(uint32_t(samples) + 1, tc);
            return true;
        }
        case kMarker:
            if (length >= 2) readWord(body, chain_.marker);
            break;
        case kRepeatStart: {
            uint16_t count;
            if (length < 2 || !readWord(body, count)) break;
            // The blocks up to the repeat end play count + 1 times; FFFFh never stops.
            chain_.inLoop = true;
            chain_.endless = count == 0xFFFF;
            chain_.loopsLeft = count;
            chain_.loopStart = chain_.next;
            break;
        }
        case kRepeatEnd:
            if (!chain_.inLoop) break;
            if (chain_.endless || chain_.loopsLeft > 0) {
                if (!chain_.endless) --chain_.loopsLeft;
                chain_.next = chain_.loopStart;
            } else {
                chain_.inLoop = false;
            }
            break;
        case kExtended: {
            // Time constant 65536 - 256,000,000 / (channels * rate): its high byte is the 8-bit
            // one for the interleaved byte rate.
            uint16_t tc;
            uint8_t pack;
            if (length < 4 || !readWord(body, tc) || !readByte(body + 2, pack)) break;
            chain_.extended = true;
            chain_.extendedTc = uint8_t(tc >> 8);
            chain_.extendedPack = pack;
            break;
        }
        case kSoundDataNew: {
            // Rate (32 bits), bits per sample, channels, format (16 bits), 4 reserved bytes.
            uint16_t rateLo, rateHi, format;
            uint8_t bits, channels;
            if (length < 12 || !readWord(body, rateLo) || !readWord(body + 2, rateHi) ||
                !readByte(body + 4, bits) || !readByte(body + 5, channels) || !readWord(body + 6, format))
                break;
            if (bits != 8 || format != 0 || channels == 0) break;  // only 8-bit unsigned PCM
            uint32_t rate = uint32_t(rateLo) | uint32_t(rateHi) << 16;
            chain_.timeConstant =
                timeConstantFor(uint32_t(std::min<uint64_t>(uint64_t(rate) * channels, 1'000'000)));
            if (beginData(body + 12, length - 12)) return true;
            break;
        }
        default: break;  // text and unknown blocks: skipped by their length
        }
    }
    return false;
}

bool SbVoc::beginData(uint32_t address, uint32_t length) {
    if (address >= Machine::kMemorySize) {
        chain_.next = Machine::kMemorySize;
        return false;
    }
    if (length > Machine::kMemorySize - address) {
        // The block claims more than memory holds: play what there is, then stop.
        length = Machine::kMemorySize - address;
        chain_.next = Machine::kMemorySize;
    }
    if (length == 0) return false;
    chain_.data = address;
    chain_.dataLeft = length;
    startPiece();
    return true;
}

void SbVoc::startPiece() {
    uint32_t piece = std::min(chain_.dataLeft, kPage - (chain_.data & (kPage - 1)));
    programDma(chain_.data, piece);
    writeDsp(0x40);
    writeDsp(chain_.timeConstant);
    writeDsp(0x14);
    writeDsp(uint8_t(piece - 1));
    writeDsp(uint8_t((piece - 1) >> 8));
    chain_.data += piece;
    chain_.dataLeft -= piece;
}

void SbVoc::startSilence(uint32_t samples, uint8_t timeConstant) {
    // The DSP's own silence command keeps the timing of a sample run without any memory.
    chain_.timeConstant = timeConstant;
    writeDsp(0x40);
    writeDsp(timeConstant);
    writeDsp(0x80);
    writeDsp(uint8_t(samples - 1));
    writeDsp(uint8_t((samples - 1) >> 8));
}

}  // namespace platform
