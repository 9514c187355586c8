#pragma once
// The 8237 DMA controller's 8-bit channels 0-3 (ports 00h-0Fh) and their page registers
// (81h, 82h, 83h, 87h). Only what a sound card needs: single-cycle transfers to a device.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/machine/Machine.h"

namespace chips {

class Dma8237 final : public platform::IoDevice {
public:
    explicit Dma8237(platform::Machine& machine);
    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;

    // --- the device side: what a card on the bus sees of a channel (0..3) ---
    // Unmasked and set up for memory-to-device transfers: the device may request bytes.
    bool ready(int channel) const;
    // The next byte's physical address: page << 16 | current address.
    uint32_t address(int channel) const;
    // Bytes left before terminal count: current count + 1 (1..65,536).
    uint32_t remaining(int channel) const;
    // Copies up to n of the next bytes the channel would deliver, without moving it; stops
    // early where the channel stops (masked at terminal count). Gives how many were copied.
    size_t peek(int channel, uint8_t* out, size_t n) const;
    // n bytes have been taken: moves address and count on, reaching terminal count on the way.
    void advance(int channel, uint32_t n);
    // The terminal-count flag of the status register (08h), as a read would see it.
    bool terminalCount(int channel) const;

private:
    struct Channel {
        uint16_t baseAddress = 0, baseCount = 0;
        uint16_t address = 0, count = 0;
        uint8_t mode = 0;  // bits 7-2 of the last mode byte for this channel
        bool masked = true;
    };
    // One byte moved: address steps (the page never carries), count wraps past 0 into terminal
    // count. Gives true at terminal count.
    static bool step(Channel& c);
    static bool readyFor(const Channel& c);
    uint8_t memoryByte(uint32_t physical) const;
    uint8_t page(int channel) const;
    void masterClear();

    platform::Machine& machine_;
    std::array<Channel, 4> channels_{};
    std::array<uint8_t, 16> pagePorts_{};  // 80h-8Fh as written; four of them are page registers
    bool flipFlop_ = false;                // false: the next 16-bit access is the low byte
    uint8_t status_ = 0;                   // bits 0-3 terminal count, cleared by reading 08h
    uint8_t command_ = 0;
};

}  // namespace chips
