#pragma once
// YM3812 (OPL2) FM synthesis engine: the register image, nine channels of two operators, the
// rhythm section, envelope generators and LFOs, one output sample every 72 master clocks.
//
// This is the synthesis half of the chip, driven by the audio renderer in sample order. The
// timers and the status register live in OplTimers, on machine time (see OplTimers.h), because
// a program reads them long before any sound is rendered.
#include <cstdint>

namespace chips {

class Opl2 {
public:
    static constexpr uint32_t kMasterClock = 3'579'545;  // Hz
    static constexpr uint32_t kClocksPerSample = 72;
    static constexpr double kSampleRate = double(kMasterClock) / kClocksPerSample;  // 49,715.9 Hz

    Opl2();
    void reset();                             // power-on state: every register 0, all silent
    void write(uint8_t reg, uint8_t value);   // one register write (address, then data)
    uint8_t reg(uint8_t r) const;             // the register image, as last written
    int16_t generate();                       // the next output sample, mono

private:
    struct Impl;
    // (implementation detail)
};

}  // namespace chips
