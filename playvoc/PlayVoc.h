#pragma once
// playvoc: finds the Sound Blaster and plays a Creative Voice File held in conventional memory.
#include <cstdint>

#include "platform/kits/SbVoc.h"

namespace playvoc {

// Why a Creative Voice File holds nothing to play: its header names a first block past its
// end; null when it may be played (a file without the header is a bare block chain).
const char* voiceFault(const uint8_t* file, uint32_t length);

class PlayVoc {
public:
    PlayVoc(platform::SbVoc& sb, const uint8_t* memory);

    // 0 found; 1 DSP older than 1.03; 2 no DSP; 3 no interrupt; -1 a given port or IRQ not allowed.
    // port and irq below 1 are searched; the pair found is written back.
    int16_t voiceInit(int16_t& port, int16_t& irq, int16_t dma);
    int16_t voicePlayBuffer(uint32_t address);  // physical address; 0 started, else busy status
    void voiceStop();

private:
    // Where the block chain begins: after the header, or at the first byte without one.
    uint32_t chainStart(uint32_t address) const;

    platform::SbVoc& sb_;
    const uint8_t* memory_;
};

}  // namespace playvoc
