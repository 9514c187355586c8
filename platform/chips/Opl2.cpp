#include "platform/chips/Opl2.h"

#include <algorithm>

namespace chips {

using opl2::Operator;
using opl2::Stage;

namespace {

// The low five bits of an operator register (20h-F5h) name the operator: channel and which of
// its two (0 modulator, 1 carrier). Offsets 6, 7, 0Eh, 0Fh and 16h up are gaps (-1).
constexpr std::array<int8_t, 32> SlotChannelTable{
    0, 1, 2, 0, 1, 2, -1, -1, 3, 4, 5, 3, 4, 5, -1, -1,
    6, 7, 8, 6, 7, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr std::array<int8_t, 32> SlotOperatorTable{
    0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0,
    0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr int kTremoloSteps = 210;       // a triangle 0 → 105 → 0
constexpr int kTremoloStepSamples = 64;
constexpr int kVibratoStepSamples = 1024;
constexpr int kTimerTickSamples = 4;     // timer 1: 80 µs

inline uint32_t bit(uint32_t v, int b) { return (v >> b) & 1; }

// The YM3014 DAC behind the chip takes a 10-bit mantissa and a 3-bit exponent: the louder the
// sample, the more of its low bits are lost (up to six at full scale).
inline int16_t dacQuantize(int s) {
    uint32_t mag = uint32_t(s ^ (s >> 31)) | 1;
    int shift = (32 - __builtin_clz(mag)) - 9;
    if (shift <= 0) return int16_t(s);
    return int16_t((s >> shift) << shift);
}

}  // namespace

Opl2::Opl2() : exp_(opl2::tables().exp.data()) { reset(); }

void Opl2::reset() {
    regs_.fill(0);
    ops_ = {};
    channels_ = {};
    waveSelect_ = csm_ = noteSel_ = rhythm_ = deepTremolo_ = deepVibrato_ = false;
    counter_ = 0;
    tremoloPos_ = tremolo_ = vibratoPos_ = 0;
    noise_ = 1;
    timer1Running_ = false;
    timer1Count_ = timer1Sub_ = 0;
    csmReleasePending_ = false;
    for (Operator& o : ops_) o.env.silence();
    updateWaves();
    for (int c = 0; c < 9; ++c) updateFrequency(c);
}

uint8_t Opl2::reg(uint8_t r) const { return regs_[r]; }

void Opl2::write(uint8_t reg, uint8_t value) {
    regs_[reg] = value;
    switch (reg & 0xE0) {
    case 0x20: case 0x40: case 0x60: case 0x80: case 0xE0:
        writeOperatorRegister(reg, value);
        return;
    default: break;
    }
    if (reg == 0x01) {
        waveSelect_ = value & 0x20;
        updateWaves();
    } else if (reg == 0x04) {
        writeTimerControl(value);
    } else if (reg == 0x08) {
        csm_ = value & 0x80;
        noteSel_ = value & 0x40;
        for (int c = 0; c < 9; ++c) updateFrequency(c);
    } else if (reg >= 0xA0 && reg <= 0xA8) {
        Channel& ch = channels_[reg - 0xA0];
        ch.fnum = uint16_t((ch.fnum & 0x300) | value);
        updateFrequency(reg - 0xA0);
    } else if (reg >= 0xB0 && reg <= 0xB8) {
        Channel& ch = channels_[reg - 0xB0];
        ch.fnum = uint16_t((ch.fnum & 0xFF) | ((value & 3) << 8));
        ch.block = uint8_t((value >> 2) & 7);
        ch.key = value & 0x20;
        updateFrequency(reg - 0xB0);
        updateKeys();
    } else if (reg == 0xBD) {
        deepTremolo_ = value & 0x80;
        deepVibrato_ = value & 0x40;
        rhythm_ = value & 0x20;
        updateKeys();
    } else if (reg >= 0xC0 && reg <= 0xC8) {
        Channel& ch = channels_[reg - 0xC0];
        ch.feedback = uint8_t((value >> 1) & 7);
        ch.additive = value & 1;
    }
}

void Opl2::writeOperatorRegister(uint8_t reg, uint8_t value) {
    int slot = reg & 0x1F;
    int channel = SlotChannelTable[size_t(slot)];
    if (channel < 0) return;
    Operator& o = op(channel, SlotOperatorTable[size_t(slot)]);
    switch (reg & 0xE0) {
    case 0x20: o.reg20 = value; break;
    case 0x40: o.reg40 = value; break;
    case 0x60: o.reg60 = value; break;
    case 0x80: o.reg80 = value; break;
    case 0xE0:
        o.regE0 = value;
        o.setWave(waveSelect_);
        return;
    }
    updateFrequency(channel);
}

void Opl2::updateFrequency(int channel) {
    Channel& ch = channels_[size_t(channel)];
    int keyBit = noteSel_ ? bit(ch.fnum, 8) : bit(ch.fnum, 9);
    ch.keyCode = uint8_t(2 * ch.block + keyBit);
    op(channel, 0).setFrequency(ch.fnum, ch.block, ch.keyCode);
    op(channel, 1).setFrequency(ch.fnum, ch.block, ch.keyCode);
}

void Opl2::updateWaves() {
    for (Operator& o : ops_) o.setWave(waveSelect_);
}

// Each operator is keyed by its channel's B0h bit 5, ORed in rhythm mode with its drum bit.
void Opl2::updateKeys() {
    uint8_t drums = rhythm_ ? regs_[0xBD] : 0;
    for (int c = 0; c < 9; ++c) {
        bool k = channels_[size_t(c)].key;
        bool drum0 = false, drum1 = false;
        if (c == 6) drum0 = drum1 = drums & 0x10;  // bass drum: both operators
        if (c == 7) {
            drum0 = drums & 0x01;                   // hi-hat
            drum1 = drums & 0x08;                   // snare
        }
        if (c == 8) {
            drum0 = drums & 0x04;                   // tom-tom
            drum1 = drums & 0x02;                   // cymbal
        }
        op(c, 0).setKey(k || drum0);
        op(c, 1).setKey(k || drum1);
    }
}

void Opl2::writeTimerControl(uint8_t value) {
    if (value & 0x80) return;  // a flag reset ignores the other bits
    bool start = value & 0x01;
    if (start && !timer1Running_) {
        timer1Count_ = regs_[0x02];
        timer1Sub_ = 0;
    }
    timer1Running_ = start;
}

// CSM: a timer 1 overflow keys every operator that is not already keyed on for one sample,
// which starts its attack; the release follows at once.
void Opl2::pulseCsmKeys() {
    for (Operator& o : ops_)
        if (!o.keyed) {
            o.phase = 0;
            o.env.keyOn();
        }
    csmReleasePending_ = true;
}

[[gnu::always_inline]] inline void Opl2::stepGlobals() {
    ++counter_;
    if (counter_ % kTremoloStepSamples == 0) {
        tremoloPos_ = (tremoloPos_ + 1) % kTremoloSteps;
        int triangle = tremoloPos_ <= kTremoloSteps / 2 ? tremoloPos_ : kTremoloSteps - tremoloPos_;
        // 105 at the peak: 26 steps (4.875 dB) deep, 6 (1.125 dB) shallow.
        tremolo_ = deepTremolo_ ? triangle >> 2 : triangle >> 4;
    }
    if (counter_ % kVibratoStepSamples == 0) vibratoPos_ = (vibratoPos_ + 1) & 7;

    uint32_t feed = (noise_ ^ (noise_ >> 14)) & 1;
    noise_ = (noise_ >> 1) | (feed << 22);

    if (csmReleasePending_) {
        for (Operator& o : ops_)
            if (!o.keyed) o.env.keyOff();
        csmReleasePending_ = false;
    }
    if (timer1Running_ && ++timer1Sub_ == kTimerTickSamples) {
        timer1Sub_ = 0;
        if (++timer1Count_ > 255) {
            timer1Count_ = regs_[0x02];
            if (csm_) pulseCsmKeys();
        }
    }
}

// Vibrato moves the F-number by its top three bits: 0, r/2, r, r/2, 0, -r/2, -r, -r/2, each
// halved again at the shallow depth.
[[gnu::always_inline]] inline int Opl2::vibratoOffset(int fnum) const {
    int r = (fnum >> 7) & 7;
    int p = vibratoPos_;
    int offset = (p & 3) == 2 ? r : (p & 1) ? r >> 1 : 0;
    if (!deepVibrato_) offset >>= 1;
    return p >= 4 ? -offset : offset;
}

[[gnu::always_inline]] inline void Opl2::advancePhase(Operator& o, const Channel& ch) {
    uint32_t step = o.vib() ? opl2::phaseStep(ch.fnum + vibratoOffset(ch.fnum), ch.block,
                                              o.multTimesTwo)
                            : o.step;
    o.phase = (o.phase + step) & 0x7FFFF;
}

// The modulator with its self-feedback: the sum of its last two outputs, shifted right by
// 9 − FB, moves its own phase.
[[gnu::always_inline]] inline int Opl2::modulatorOutput(Channel& ch, Operator& m, uint32_t phase10) {
    int fb = ch.feedback ? (ch.history[0] + ch.history[1]) >> (9 - ch.feedback) : 0;
    int out = opl2::operatorOutput(exp_, m.wave, phase10 + uint32_t(fb), m.attenuation(tremolo_));
    ch.history[1] = ch.history[0];
    ch.history[0] = int16_t(out);
    return out;
}

[[gnu::always_inline]] inline int Opl2::melodicChannel(int channel) {
    Channel& ch = channels_[size_t(channel)];
    Operator& m = op(channel, 0);
    Operator& c = op(channel, 1);
    if (m.env.stage() == Stage::Off && c.env.stage() == Stage::Off) {
        ch.history[0] = ch.history[1] = 0;
        return 0;
    }
    m.env.step(counter_);
    c.env.step(counter_);
    uint32_t pm = m.phase >> 9, pc = c.phase >> 9;
    advancePhase(m, ch);
    advancePhase(c, ch);

    int mod = modulatorOutput(ch, m, pm);
    if (ch.additive) return mod + opl2::operatorOutput(exp_, c.wave, pc, c.attenuation(tremolo_));
    return opl2::operatorOutput(exp_, c.wave, pc + uint32_t(mod), c.attenuation(tremolo_));
}

// Channels 6-8 in rhythm mode: bass drum, hi-hat, snare, tom-tom and cymbal, each counted
// twice in the mix.
[[gnu::always_inline]] inline int Opl2::rhythmSection() {
    int out = 0;

    // Bass drum: channel 6 as a melodic pair, except that connection 1 sounds the carrier only.
    Channel& bdCh = channels_[6];
    Operator& bdMod = op(6, 0);
    Operator& bdCar = op(6, 1);
    if (bdMod.env.stage() != Stage::Off || bdCar.env.stage() != Stage::Off) {
        bdMod.env.step(counter_);
        bdCar.env.step(counter_);
        uint32_t pm = bdMod.phase >> 9, pc = bdCar.phase >> 9;
        advancePhase(bdMod, bdCh);
        advancePhase(bdCar, bdCh);
        int mod = modulatorOutput(bdCh, bdMod, pm);
        uint32_t phase = bdCh.additive ? pc : pc + uint32_t(mod);
        out += 2 * opl2::operatorOutput(exp_, bdCar.wave, phase, bdCar.attenuation(tremolo_));
    } else {
        bdCh.history[0] = bdCh.history[1] = 0;
    }

    // The other four have no modulation input. Hi-hat, snare and cymbal take their phase from
    // bits of the hi-hat's and the cymbal's phase generators and the noise bit, so those two
    // generators run even while silent.
    Operator& hh = op(7, 0);
    Operator& sd = op(7, 1);
    Operator& tt = op(8, 0);
    Operator& cy = op(8, 1);
    for (Operator* o : {&hh, &sd, &tt, &cy})
        if (o->env.stage() != Stage::Off) o->env.step(counter_);
    uint32_t h = hh.phase >> 9, t = cy.phase >> 9, tom = tt.phase >> 9;
    advancePhase(hh, channels_[7]);
    advancePhase(sd, channels_[7]);
    advancePhase(tt, channels_[8]);
    advancePhase(cy, channels_[8]);

    uint32_t n = noise_ & 1;
    // Sources disagree on the middle term; h3 alone (not h3 ⊕ t5) is what the die-level models
    // and the measured chips show, and it gives the cymbal its brighter, denser spectrum.
    uint32_t x = (bit(h, 2) ^ bit(h, 7)) | bit(h, 3) | (bit(t, 3) ^ bit(t, 5));
    if (hh.env.stage() != Stage::Off) {
        uint32_t phase = (x << 9) | ((x ^ n) ? 0xD0 : 0x34);
        out += 2 * opl2::operatorOutput(exp_, hh.wave, phase, hh.attenuation(tremolo_));
    }
    if (sd.env.stage() != Stage::Off) {
        uint32_t phase = (bit(h, 8) << 9) | ((bit(h, 8) ^ n) << 8);
        out += 2 * opl2::operatorOutput(exp_, sd.wave, phase, sd.attenuation(tremolo_));
    }
    if (tt.env.stage() != Stage::Off)
        out += 2 * opl2::operatorOutput(exp_, tt.wave, tom, tt.attenuation(tremolo_));
    if (cy.env.stage() != Stage::Off) {
        uint32_t phase = (x << 9) | 0x100;
        out += 2 * opl2::operatorOutput(exp_, cy.wave, phase, cy.attenuation(tremolo_));
    }
    return out;
}

int16_t Opl2::generate() {
    stepGlobals();
    int sum = 0;
    int melodic = rhythm_ ? 6 : 9;
    for (int c = 0; c < melodic; ++c) sum += melodicChannel(c);
    if (rhythm_) sum += rhythmSection();
    return dacQuantize(std::clamp(sum, -32768, 32767));
}

}  // namespace chips
