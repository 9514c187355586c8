#pragma once
// One of the YM3812's 18 operators: a phase generator, an envelope generator and the log-sine
// lookup that turns phase and attenuation into a signed 13-bit output.
#include <cstdint>

#include "platform/chips/Opl2Envelope.h"
#include "platform/chips/Opl2Tables.h"

namespace chips::opl2 {

// Phase step per sample of a 19-bit accumulator: the F-number shifted by the block, halved,
// then scaled by the multiplier (kept doubled so that MULT 0 = ½ stays integer).
constexpr uint32_t phaseStep(int fnum, int block, int multTimesTwo) {
    return ((uint32_t(fnum << block) >> 1) * uint32_t(multTimesTwo)) >> 1;
}

struct Operator {
    // Registers 20h, 40h, 60h, 80h, E0h of this operator, as written.
    uint8_t reg20 = 0, reg40 = 0, reg60 = 0, reg80 = 0, regE0 = 0;

    Envelope env;
    uint32_t phase = 0;  // 19-bit accumulator; the top 10 bits address the wave
    uint32_t step = 0;   // phase step without vibrato
    uint8_t multTimesTwo = 1;
    int totalLevel = 0;  // 4·TL + KSL, envelope units
    const uint16_t* wave = nullptr;
    bool keyed = false;  // the OR of every key source (channel, drum bit, CSM)

    bool am() const { return reg20 & 0x80; }
    bool vib() const { return reg20 & 0x40; }
    bool egt() const { return reg20 & 0x20; }
    bool ksr() const { return reg20 & 0x10; }

    // Everything that depends on the channel's frequency: phase step, key scale level and the
    // key-scaled envelope rates.
    void setFrequency(int fnum, int block, int keyCode) {
        multTimesTwo = MultTimesTwoTable[reg20 & 15];
        step = phaseStep(fnum, block, multTimesTwo);
        totalLevel = 4 * (reg40 & 63) + kslAttenuation(fnum, block, reg40 >> 6);
        int k = ksr() ? keyCode : keyCode >> 2;
        env.setRates(effectiveRate(reg60 >> 4, k), effectiveRate(reg60 & 15, k),
                     effectiveRate(reg80 & 15, k));
        env.setSustain(reg80 >> 4, egt());
    }

    void setWave(bool waveSelectEnabled) { wave = tables().wave[waveSelectEnabled ? (regE0 & 3) : 0].data(); }

    // Key edges: a rising one restarts the attack and the phase, a falling one releases.
    void setKey(bool on) {
        if (on == keyed) return;
        keyed = on;
        if (on) {
            phase = 0;
            env.keyOn();
        } else {
            env.keyOff();
        }
    }

    // The total attenuation this sample, limited to the envelope's 9 bits.
    int attenuation(int tremolo) const {
        int att = env.level() + totalLevel + (am() ? tremolo : 0);
        return att > kEnvelopeMax ? kEnvelopeMax : att;
    }
};

}  // namespace chips::opl2
