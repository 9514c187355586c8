#pragma once
// One operator's envelope generator: attack, decay, sustain, release, with the YM3812's
// rate scheme. Levels are attenuations, 0 (loudest) to 511 (about 96 dB), 0.1875 dB a step.
//
// A rate R (0-63) comes from a 4-bit register as 4·reg + key scaling. The chip does not divide
// time evenly: a rate is an octave R/4 and a quarter fraction R mod 4. Below R = 52 the level
// moves by one step on 4 + R mod 4 out of every 8 time slots, each slot 2^(12 − R/4) samples
// long; from 52 up it moves every sample, by 2^(R/4 − 13) or twice that. Either way the average
// is (4 + R mod 4) · 2^(R/4) / 32,768 steps a sample.
#include <cstdint>

#include "platform/chips/Opl2Tables.h"

namespace chips::opl2 {

enum class Stage : uint8_t { Attack, Decay, Sustain, Release, Off };

// Which of 8 slots carry a step, for R mod 4 = 0..3 (4, 5, 6, 7 of them).
inline constexpr uint8_t SlotPatternTable[4] = {0x55, 0x75, 0x77, 0x7F};
// From R = 52: which of 4 samples take the doubled step (0, 1, 2, 3 of them).
inline constexpr uint8_t DoublePatternTable[4] = {0x0, 0x1, 0x5, 0x7};

// Envelope steps to take this sample at rate R; counter is the chip's sample count.
inline int envelopeIncrement(int rate, uint32_t counter) {
    if (rate == 0) return 0;
    int octave = rate >> 2, fraction = rate & 3;
    if (octave <= 12) {
        int shift = 12 - octave;
        if (counter & ((1u << shift) - 1)) return 0;
        return (SlotPatternTable[fraction] >> ((counter >> shift) & 7)) & 1;
    }
    int base = 1 << (octave - 13);
    return base << ((DoublePatternTable[fraction] >> (counter & 3)) & 1);
}

// A rate register (0-15) scaled by the key: R = 4·reg + k, at most 63. A register of 0 stops the
// stage wherever it is, whatever the key.
constexpr uint8_t effectiveRate(int reg, int keyScale) {
    if (reg == 0) return 0;
    int r = 4 * reg + keyScale;
    return uint8_t(r > 63 ? 63 : r);
}

// The slots of a rate below 52 begin at multiples of 2^(12 − R/4) samples; on other samples the
// generator has nothing to do. All ones for rate 0, which never steps.
constexpr uint32_t stepMask(int rate) {
    if (rate == 0) return ~0u;
    int octave = rate >> 2;
    return octave <= 12 ? (1u << (12 - octave)) - 1 : 0;
}

class Envelope {
public:
    Stage stage() const { return stage_; }
    int level() const { return level_; }

    // attack/decay/release: effective rates (0-63); sustain: the SL register (15 means 93 dB);
    // hold: EGT, stay at the sustain level until key-off.
    void setRates(uint8_t attack, uint8_t decay, uint8_t release) {
        attack_ = attack;
        decay_ = decay;
        release_ = release;
        updateRate();
    }
    void setSustain(int sustainRegister, bool hold) {
        sustainTarget_ = uint8_t(sustainRegister == 15 ? 31 : sustainRegister);
        hold_ = hold;
        if (stage_ == Stage::Decay) enterDecay();
        else updateRate();
    }

    // Key-on restarts the attack from wherever the level stands; the fastest rates jump to 0.
    void keyOn() {
        if (attack_ >= 60) level_ = 0;
        if (level_ == 0) {
            enterDecay();
            return;
        }
        stage_ = Stage::Attack;
        updateRate();
    }
    void keyOff() {
        if (stage_ == Stage::Off) return;
        stage_ = level_ == kEnvelopeMax ? Stage::Off : Stage::Release;
        updateRate();
    }
    void silence() {
        stage_ = Stage::Off;
        level_ = kEnvelopeMax;
        updateRate();
    }

    // Whether the generator has anything to do at this sample: between the slots of a slow
    // rate it has not.
    bool due(uint32_t counter) const { return !(counter & stepMask_); }
    uint32_t stepMask() const { return stepMask_; }

    // One sample. Stage changes are made as soon as the level gets there, so that the samples
    // between two steps of a slow rate need no work at all.
    [[gnu::always_inline]] void step(uint32_t counter) {
        if (counter & stepMask_) return;
        int inc = envelopeIncrement(rate_, counter);
        if (inc == 0) return;
        switch (stage_) {
        case Stage::Attack:
            // An exponential approach: each step takes a share of the distance left.
            level_ -= ((level_ + 1) * inc + 7) >> 3;
            if (level_ <= 0) {
                level_ = 0;
                enterDecay();
            }
            break;
        case Stage::Decay:
            rise(inc);
            if ((level_ >> 4) >= sustainTarget_) {
                stage_ = Stage::Sustain;
                updateRate();
            }
            break;
        case Stage::Sustain:  // with EGT clear the level goes on falling at the release rate
            rise(inc);
            break;
        case Stage::Release:
            rise(inc);
            if (level_ == kEnvelopeMax) {
                stage_ = Stage::Off;
                updateRate();
            }
            break;
        case Stage::Off: break;
        }
    }

private:
    void rise(int inc) {
        level_ += inc;
        if (level_ > kEnvelopeMax) level_ = kEnvelopeMax;
    }
    // Decay runs until level >> 4 reaches the sustain level; already there, it is sustain.
    void enterDecay() {
        stage_ = (level_ >> 4) >= sustainTarget_ ? Stage::Sustain : Stage::Decay;
        updateRate();
    }
    void updateRate() {
        switch (stage_) {
        case Stage::Attack: rate_ = attack_; break;
        case Stage::Decay: rate_ = decay_; break;
        case Stage::Sustain: rate_ = hold_ ? 0 : release_; break;
        case Stage::Release: rate_ = release_; break;
        case Stage::Off: rate_ = 0; break;
        }
        stepMask_ = opl2::stepMask(rate_);
    }

    Stage stage_ = Stage::Off;
    int level_ = kEnvelopeMax;
    uint32_t stepMask_ = ~0u;
    uint8_t rate_ = 0;
    uint8_t attack_ = 0, decay_ = 0, release_ = 0;
    uint8_t sustainTarget_ = 0;
    bool hold_ = false;
};

}  // namespace chips::opl2
