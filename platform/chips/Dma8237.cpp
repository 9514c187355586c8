#include "platform/chips/Dma8237.h"

namespace chips {

namespace {

// Mode register (0Bh) fields.
constexpr uint8_t kModeChannelBits = 0x03;
constexpr uint8_t kModeTransferBits = 0x0C;
constexpr uint8_t kModeTransferRead = 0x08;  // memory to device ("read" in Intel's terms)
constexpr uint8_t kModeAutoInit = 0x10;
constexpr uint8_t kModeDecrement = 0x20;

// The page register of each channel: the odd order is the PC's wiring.
constexpr std::array<uint8_t, 4> kPagePortTable = {0x87, 0x83, 0x81, 0x82};

bool validChannel(int channel) { return channel >= 0 && channel < 4; }

}  // namespace

Dma8237::Dma8237(platform::Machine& machine) : machine_(machine) { masterClear(); }

void Dma8237::masterClear() {
    for (Channel& c : channels_) c.masked = true;
    flipFlop_ = false;
    status_ = 0;
    command_ = 0;
}

uint8_t Dma8237::page(int channel) const { return pagePorts_[kPagePortTable[channel] & 0x0F]; }

uint8_t Dma8237::in(uint16_t port) {
    if (port >= 0x80) return pagePorts_[port & 0x0F];
    if (port < 0x08) {
        // Address and count read back their current values, low byte first.
        const Channel& c = channels_[port >> 1];
        uint16_t value = (port & 1) ? c.count : c.address;
        bool high = flipFlop_;
        flipFlop_ = !flipFlop_;
        return uint8_t(high ? value >> 8 : value);
    }
    switch (port) {
    case 0x08: {  // status: reading it clears the terminal-count bits
        uint8_t s = status_;
        status_ &= 0xF0;
        return s;
    }
    case 0x0D: return 0;  // temporary register: memory-to-memory only, never used here
    default: return 0xFF;
    }
}

void Dma8237::out(uint16_t port, uint8_t value) {
    if (port >= 0x80) {
        pagePorts_[port & 0x0F] = value;
        return;
    }
    if (port < 0x08) {
        // Writing address or count sets both the base and the current register.
        Channel& c = channels_[port >> 1];
        uint16_t& base = (port & 1) ? c.baseCount : c.baseAddress;
        if (flipFlop_) base = uint16_t((base & 0x00FF) | (value << 8));
        else base = uint16_t((base & 0xFF00) | value);
        flipFlop_ = !flipFlop_;
        ((port & 1) ? c.count : c.address) = base;
        return;
    }
    switch (port) {
    case 0x08: command_ = value; break;
    case 0x09: break;  // software request: memory-to-memory only
    case 0x0A: channels_[value & 0x03].masked = (value & 0x04) != 0; break;
    case 0x0B: channels_[value & kModeChannelBits].mode = value & ~kModeChannelBits; break;
    case 0x0C: flipFlop_ = false; break;
    case 0x0D: masterClear(); break;
    case 0x0E:
        for (Channel& c : channels_) c.masked = false;
        break;
    case 0x0F:
        for (int i = 0; i < 4; ++i) channels_[i].masked = (value >> i) & 1;
        break;
    default: break;
    }
}

bool Dma8237::readyFor(const Channel& c) {
    return !c.masked && (c.mode & kModeTransferBits) == kModeTransferRead;
}

bool Dma8237::ready(int channel) const {
    return validChannel(channel) && (command_ & 0x04) == 0 && readyFor(channels_[channel]);
}

uint32_t Dma8237::address(int channel) const {
    if (!validChannel(channel)) return 0;
    return uint32_t(page(channel)) << 16 | channels_[channel].address;
}

uint32_t Dma8237::remaining(int channel) const {
    if (!validChannel(channel)) return 0;
    return uint32_t(channels_[channel].count) + 1;
}

bool Dma8237::terminalCount(int channel) const { return validChannel(channel) && (status_ >> channel) & 1; }

bool Dma8237::step(Channel& c) {
    c.address = uint16_t((c.mode & kModeDecrement) ? c.address - 1 : c.address + 1);
    if (c.count-- != 0) return false;
    // Terminal count: auto-initialise reloads the base registers, otherwise the channel masks
    // itself until it is programmed again.
    if (c.mode & kModeAutoInit) {
        c.address = c.baseAddress;
        c.count = c.baseCount;
    } else {
        c.masked = true;
    }
    return true;
}

uint8_t Dma8237::memoryByte(uint32_t physical) const {
    // The page register has 8 bits but the machine has 1 MiB: above it the bus floats.
    if (physical >= platform::Machine::kMemorySize) return 0xFF;
    return machine_.memory()[physical];
}

size_t Dma8237::peek(int channel, uint8_t* out, size_t n) const {
    if (!ready(channel)) return 0;
    Channel c = channels_[channel];
    uint32_t pageBase = uint32_t(page(channel)) << 16;
    size_t copied = 0;
    while (copied < n && readyFor(c)) {
        out[copied++] = memoryByte(pageBase | c.address);
        step(c);
    }
    return copied;
}

void Dma8237::advance(int channel, uint32_t n) {
    if (!validChannel(channel)) return;
    Channel& c = channels_[channel];
    for (uint32_t i = 0; i < n && readyFor(c); ++i)
        if (step(c)) status_ |= uint8_t(1u << channel);
}

}  // namespace chips
