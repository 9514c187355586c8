#include "platform/chips/Opl2.h"

#include <algorithm>
#include <utility>

namespace chips {

using opl2::Operator;
using opl2::Stage;

namespace {

// The low five bits of an operator register (20h-F5h) name the operator: channel and which of
// its two (0 modulator, 1 carrier). Offsets 6, 7, 0Eh, 0Fh and 16h up are gaps (-1).
constexpr std::array<int8_t, 32> SlotChannelTable{0, 1, 2, 0, 1, 2, -1, -1, 3,  4,  5,  3,  4,  5,  -1, -1,
                                                  6, 7, 8, 6, 7, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr std::array<int8_t, 32> SlotOperatorTable{0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0,
                                                   0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr int kTremoloSteps = 210;  // a triangle 0 → 105 → 0
constexpr int kTremoloStepSamples = 64;
constexpr int kVibratoStepSamples = 1024;
constexpr int kTimerTickSamples = 4;  // timer 1: 80 µs

inline uint32_t bit(uint32_t v, int b) { return (v >> b) & 1; }

// The noise register over one sample: it is clocked once for each of the 18 operator slots, and
// each step shifts right and feeds bit 0 ⊕ bit 14 into bit 22. The first nine feed bits read only bits of the starting value; the next nine read
// the first nine back, which folds them into one more term of the starting value. Worked in one
// go, the register's chain from sample to sample is half as long as step by step.
inline uint32_t noiseSample(uint32_t n) {
    const uint32_t first = (n ^ (n >> 14)) & 0x1FF;      // bits 0-8 ⊕ bits 14-22
    const uint32_t second = first ^ ((n >> 9) & 0x1FF);  // ⊕ bits 9-17
    return (n >> 18) | (first << 5) | (second << 14);
}

// The hi-hat's slot comes 13 clocks into the sample and the snare's 16, so each sees a bit of its
// own: after k clocks the output bit is bit k of the sample's starting value.
constexpr int kHiHatNoiseBit = 13;
constexpr int kSnareNoiseBit = 16;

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
    segmentStart_ = 0;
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
    case 0x20:
    case 0x40:
    case 0x60:
    case 0x80:
    case 0xE0: writeOperatorRegister(reg, value); return;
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
            drum0 = drums & 0x01;  // hi-hat
            drum1 = drums & 0x08;  // snare
        }
        if (c == 8) {
            drum0 = drums & 0x04;  // tom-tom
            drum1 = drums & 0x02;  // cymbal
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

int Opl2::activeOperators() const {
    int n = 0;
    for (const Operator& o : ops_) n += o.env.stage() != Stage::Off;
    return n;
}

bool Opl2::silent() const { return !rhythm_ && mute(); }

bool Opl2::mute() const { return !(csm_ && timer1Running_) && !csmReleasePending_ && activeOperators() == 0; }

void Opl2::skip(size_t n) {
    if (!rhythm_) {
        skipSilence(n);
        return;
    }
    // Segment by segment, as rendering goes, for the vibrato's steps in the drums' phases.
    while (n > 0) {
        const size_t len = beginSegment(n);
        advanceDrums(len);
        advanceClocks(len - 1);
        n -= len;
    }
}

int16_t Opl2::generate() {
    int16_t s;
    generate(&s, 1);
    return s;
}

void Opl2::generate(int16_t* out, size_t n) {
    // A mute chip has only its clocks to keep (and in rhythm mode its noise and drum phases,
    // which the next drum's sound starts from).
    if (mute()) {
        skip(n);
        std::fill_n(out, n, int16_t(0));
        return;
    }
    while (n > 0) {
        size_t len = beginSegment(n);
        renderSegment(out, len);
        advanceClocks(len - 1);
        out += len;
        n -= len;
    }
}

void Opl2::stepLfos() {
    if (counter_ % kTremoloStepSamples == 0) {
        tremoloPos_ = (tremoloPos_ + 1) % kTremoloSteps;
        int triangle = tremoloPos_ <= kTremoloSteps / 2 ? tremoloPos_ : kTremoloSteps - tremoloPos_;
        // 105 at the peak: 26 steps (4.875 dB) deep, 6 (1.125 dB) shallow.
        tremolo_ = deepTremolo_ ? triangle >> 2 : triangle >> 4;
    }
    if (counter_ % kVibratoStepSamples == 0) vibratoPos_ = (vibratoPos_ + 1) & 7;
}

// Starts the next segment at its first sample and says how many samples, at most n, it holds:
// up to the next tremolo step, or a single sample while CSM may key the operators.
size_t Opl2::beginSegment(size_t n) {
    ++counter_;
    stepLfos();
    segmentStart_ = uint32_t(counter_);
    if (csmReleasePending_) {
        for (Operator& o : ops_)
            if (!o.keyed) o.env.keyOff();
        csmReleasePending_ = false;
    }
    if (csm_ && timer1Running_) {
        tickTimer1Csm();
        return 1;
    }
    // An LFO step ends the segment only where an operator that is heard (or, for vibrato, whose
    // phase runs) follows that LFO.
    bool tremolo = false, vibrato = false;
    auto follows = [&](const Operator& o, bool heard) {
        tremolo |= heard && o.am();
        vibrato |= o.vib();
    };
    for (int c = 0; c < (rhythm_ ? 7 : 9); ++c) {
        const Operator &m = op(c, 0), &k = op(c, 1);
        if (m.env.stage() == Stage::Off && k.env.stage() == Stage::Off) continue;
        follows(m, m.env.stage() != Stage::Off);
        follows(k, k.env.stage() != Stage::Off);
    }
    if (rhythm_)
        for (int o = 14; o < 18; ++o) follows(ops_[size_t(o)], ops_[size_t(o)].env.stage() != Stage::Off);
    size_t len = std::min(n, kMaxSegment);
    if (tremolo) len = std::min<size_t>(len, kTremoloStepSamples - counter_ % kTremoloStepSamples);
    if (vibrato) len = std::min<size_t>(len, kVibratoStepSamples - counter_ % kVibratoStepSamples);
    advanceTimer1(len);
    return len;
}

// Timer 1 counted over several samples at once, where its overflow has no effect on the sound.
void Opl2::advanceTimer1(size_t samples) {
    if (!timer1Running_) return;
    size_t total = size_t(timer1Sub_) + samples;
    timer1Sub_ = int(total % kTimerTickSamples);
    size_t ticks = total / kTimerTickSamples;
    size_t toOverflow = size_t(256 - timer1Count_);
    if (ticks >= toOverflow) {
        // Overflow reloads the preset; from there it overflows every 256 − preset ticks.
        ticks = (ticks - toOverflow) % size_t(256 - regs_[0x02]);
        timer1Count_ = regs_[0x02];
    }
    timer1Count_ += int(ticks);
}

void Opl2::tickTimer1Csm() {
    if (++timer1Sub_ < kTimerTickSamples) return;
    timer1Sub_ = 0;
    if (++timer1Count_ > 255) {
        timer1Count_ = regs_[0x02];
        pulseCsmKeys();
    }
}

// n samples of a silent chip: the clocks and LFOs move on as if they had been rendered.
void Opl2::skipSilence(size_t n) {
    advanceTimer1(n);
    advanceClocks(n);
}

// The envelope clock and the LFOs moved on by n samples at once.
void Opl2::advanceClocks(size_t n) {
    uint64_t from = counter_, to = counter_ + n;
    uint64_t tremoloSteps = to / kTremoloStepSamples - from / kTremoloStepSamples;
    if (tremoloSteps > 0) {
        counter_ = 0;  // stepLfos then takes exactly one tremolo step, no vibrato step
        tremoloPos_ = int((uint64_t(tremoloPos_) + tremoloSteps - 1) % kTremoloSteps);
        stepLfos();
        vibratoPos_ = (vibratoPos_ - 1) & 7;
    }
    vibratoPos_ = int((uint64_t(vibratoPos_) + to / kVibratoStepSamples - from / kVibratoStepSamples) & 7);
    counter_ = to;
}

// Vibrato moves the F-number by its top three bits: 0, r/2, r, r/2, 0, -r/2, -r, -r/2, each
// halved again at the shallow depth.
int Opl2::vibratoOffset(int fnum) const {
    int r = (fnum >> 7) & 7;
    int p = vibratoPos_;
    int offset = (p & 3) == 2 ? r : (p & 1) ? r >> 1 : 0;
    if (!deepVibrato_) offset >>= 1;
    return p >= 4 ? -offset : offset;
}

// The operator's phase step for this segment, vibrato included.
uint32_t Opl2::segmentStep(const Operator& o, const Channel& ch) const {
    return o.vib() ? opl2::phaseStep(ch.fnum + vibratoOffset(ch.fnum), ch.block, o.multTimesTwo) : o.step;
}

// Total level, key scaling and tremolo: what the segment adds to the envelope's attenuation.
int Opl2::segmentLevel(const Operator& o) const { return o.totalLevel + (o.am() ? tremolo_ : 0); }

namespace {

// Lanes rendered together: as many as keep their state in registers.
constexpr size_t kGroupLanes = 3;

// Samples from counter on until the envelope has work again: its slots fall on multiples of
// stepMask + 1. A held envelope (mask all ones) has none within any segment.
inline size_t samplesUntilDue(uint32_t stepMask, uint32_t counter) {
    return stepMask == ~0u ? Opl2::kMaxSegment : size_t((0u - counter) & stepMask);
}

}  // namespace

// One sounding channel's pair while a segment renders. The masks stand in for branches: the
// modulator feeds itself back by the sum of its last two outputs shifted right by 9 − FB
// (feedbackMask 0 when FB is 0), and then either modulates the carrier's phase (modulation all
// ones) or, with connection 1, sounds beside it (beside all ones). The bass drum is such a pair
// counted twice (outScale 2), but with connection 1 only its carrier sounds.
//
// The 19-bit phases and their steps are kept in the top bits of a 32-bit word, so that they wrap
// by themselves, and each operator's attenuation is folded into its row of the exponent table.
struct Opl2Lane {
    const uint16_t* mWave;
    const uint16_t* cWave;
    const int16_t* mExp;
    const int16_t* cExp;
    uint32_t mStep, cStep;
    uint32_t mPhase, cPhase;
    int h0, h1;
    int feedbackShift, feedbackMask;
    uint32_t modulation;
    int beside, outScale;
    int mLevel, cLevel;
    int channel;
    bool last;  // both envelopes ran out at this sample: it is the channel's last
};

namespace {
constexpr int kPhaseShift = 32 - 19;  // the 19-bit accumulator at the top of a 32-bit word
}  // namespace

Opl2::Lane Opl2::makeLane(int channel, bool bassDrum) {
    Channel& ch = channels_[size_t(channel)];
    Operator& m = op(channel, 0);
    Operator& c = op(channel, 1);
    const int mLevel = segmentLevel(m), cLevel = segmentLevel(c);
    const bool fm = !ch.additive;
    return Lane{m.wave,
                c.wave,
                attenuated(m.env.level() + mLevel),
                attenuated(c.env.level() + cLevel),
                segmentStep(m, ch) << kPhaseShift,
                segmentStep(c, ch) << kPhaseShift,
                m.phase << kPhaseShift,
                c.phase << kPhaseShift,
                ch.history[0],
                ch.history[1],
                9 - ch.feedback,
                ch.feedback ? -1 : 0,
                fm ? ~0u : 0u,
                (!fm && !bassDrum) ? -1 : 0,
                bassDrum ? 2 : 1,
                mLevel,
                cLevel,
                channel,
                false};
}

void Opl2::storeLane(const Lane& l) {
    Channel& ch = channels_[size_t(l.channel)];
    op(l.channel, 0).phase = l.mPhase >> kPhaseShift;
    op(l.channel, 1).phase = l.cPhase >> kPhaseShift;
    ch.history[0] = int16_t(l.h0);
    ch.history[1] = int16_t(l.h1);
}

// The exponent table's row for an attenuation: exp[wave + 8 · att]. Beyond the muted attenuation
// every row reads the same, and so does the 9-bit limit.
const int16_t* Opl2::attenuated(int att) const { return exp_ + 8 * std::min(att, opl2::kMutedAttenuation); }

namespace {

// The next sample of one lane: its carrier, and its modulator where that sounds beside it. A
// plain lane's modulator only modulates (connection 0).
template <bool Plain>
[[gnu::always_inline]] inline int laneSample(Opl2Lane& l) {
    const uint32_t pm = l.mPhase >> 22, pc = l.cPhase >> 22;
    l.mPhase += l.mStep;
    l.cPhase += l.cStep;
    const int fb = ((l.h0 + l.h1) >> l.feedbackShift) & l.feedbackMask;
    const int mod = l.mExp[l.mWave[(pm + uint32_t(fb)) & 1023]];
    l.h1 = l.h0;
    l.h0 = mod;
    if constexpr (Plain) return l.cExp[l.cWave[(pc + uint32_t(mod)) & 1023]] * l.outScale;
    const int car = l.cExp[l.cWave[(pc + (uint32_t(mod) & l.modulation)) & 1023]];
    return (car + (mod & l.beside)) * l.outScale;
}

bool isPlain(const Opl2Lane& l) { return l.modulation == ~0u; }

// What a stretch changes in a lane.
void keepState(Opl2Lane& to, const Opl2Lane& from) {
    to.mPhase = from.mPhase;
    to.cPhase = from.cPhase;
    to.h0 = from.h0;
    to.h1 = from.h1;
}

// Samples from..to-1 of up to three lanes, added into acc. So few lanes stay in registers, and
// worked sample by sample their feedback chains overlap.
template <bool Plain>
void renderFew(Opl2Lane* lanes, size_t count, int32_t* __restrict acc, size_t from, size_t to) {
    Opl2Lane a = lanes[0];
    if (count == 1) {
        for (size_t i = from; i < to; ++i) acc[i] += laneSample<Plain>(a);
    } else if (count == 2) {
        Opl2Lane b = lanes[1];
        for (size_t i = from; i < to; ++i) acc[i] += laneSample<Plain>(a) + laneSample<Plain>(b);
        keepState(lanes[1], b);
    } else {
        Opl2Lane b = lanes[1], c = lanes[2];
        for (size_t i = from; i < to; ++i)
            acc[i] += laneSample<Plain>(a) + laneSample<Plain>(b) + laneSample<Plain>(c);
        keepState(lanes[1], b);
        keepState(lanes[2], c);
    }
    keepState(lanes[0], a);
}

}  // namespace

// Samples from..to-1 of a group of lanes, none of whose envelopes step meanwhile.
void Opl2::renderLanes(Lane* lanes, size_t count, int32_t* acc, size_t from, size_t to) {
    static_assert(kGroupLanes <= 3);
    if (std::all_of(lanes, lanes + count, isPlain)) renderFew<true>(lanes, count, acc, from, to);
    else renderFew<false>(lanes, count, acc, from, to);
}

// Up to kGroupLanes lanes over one segment, in stretches between the samples where any of their
// envelopes steps. A lane whose envelopes both run out leaves the group after that sample.
void Opl2::renderGroup(Lane* lanes, size_t count, int32_t* acc, size_t len) {
    for (size_t i = 0; i < len && count > 0;) {
        const uint32_t counter = segmentStart_ + uint32_t(i);
        size_t until = kMaxSegment;
        bool anyLast = false;
        for (size_t j = 0; j < count; ++j) {
            Lane& l = lanes[j];
            Operator& m = op(l.channel, 0);
            Operator& c = op(l.channel, 1);
            bool stepped = false;
            if (m.env.due(counter)) {
                m.env.step(counter);
                l.mExp = attenuated(m.env.level() + l.mLevel);
                stepped = true;
            }
            if (c.env.due(counter)) {
                c.env.step(counter);
                l.cExp = attenuated(c.env.level() + l.cLevel);
                stepped = true;
            }
            // Once both envelopes have run out, this sample is the channel's last: it falls
            // silent and its phases stop.
            l.last = stepped && m.env.stage() == Stage::Off && c.env.stage() == Stage::Off;
            anyLast |= l.last;
            until = std::min({until, samplesUntilDue(m.env.stepMask(), counter + 1),
                              samplesUntilDue(c.env.stepMask(), counter + 1)});
        }
        const size_t end = anyLast ? i + 1 : std::min(len, i + 1 + until);
        renderLanes(lanes, count, acc, i, end);
        if (anyLast) {
            size_t kept = 0;
            for (size_t j = 0; j < count; ++j) {
                if (lanes[j].last) {
                    lanes[j].h0 = lanes[j].h1 = 0;
                    storeLane(lanes[j]);
                } else {
                    lanes[kept++] = lanes[j];
                }
            }
            count = kept;
        }
        i = end;
    }
    for (size_t j = 0; j < count; ++j) storeLane(lanes[j]);
}

// The channels that sound as operator pairs, over one segment, added into acc, a few at a
// time: the envelopes of each group alone cut its stretches short.
void Opl2::renderPairs(int32_t* acc, size_t len) {
    Lane lanes[9];
    size_t count = 0;
    const int melodic = rhythm_ ? 6 : 9;
    for (int c = 0; c < (rhythm_ ? 7 : 9); ++c) {
        if (op(c, 0).env.stage() == Stage::Off && op(c, 1).env.stage() == Stage::Off) {
            channels_[size_t(c)].history[0] = channels_[size_t(c)].history[1] = 0;
            continue;
        }
        lanes[count++] = makeLane(c, c >= melodic);
    }
    // Plain lanes first, so that they group with each other.
    std::partition(lanes, lanes + count, isPlain);
    // Groups as even as may be: a lane alone waits on its own feedback from sample to sample.
    const size_t groups = (count + kGroupLanes - 1) / kGroupLanes;
    for (size_t g = 0, j = 0; g < groups; ++g) {
        const size_t size = (count - j) / (groups - g) + ((count - j) % (groups - g) != 0);
        renderGroup(lanes + j, size, acc, len);
        j += size;
    }
}

namespace {

// The four drums while a segment renders: hi-hat, snare, tom-tom, cymbal.
struct Drums {
    uint32_t phase[4], step[4];
    const uint16_t* wave[4];
    const int16_t* exp[4];  // each drum's row of the exponent table, at its attenuation
    uint32_t noise;
};

// Samples from..to-1 of the drums whose bits are set in Live (1 hi-hat, 2 snare, 4 tom-tom,
// 8 cymbal), none of whose envelopes step meanwhile, each counted twice, added into acc. The
// phase generators and the noise run on for all of them.
template <unsigned Live>
void renderDrums(Drums& drums, int32_t* __restrict acc, size_t from, size_t to) {
    Drums d = drums;
    if constexpr (Live == 0) {
        for (int k = 0; k < 4; ++k) d.phase[k] = (d.phase[k] + uint32_t(to - from) * d.step[k]) & 0x7FFFF;
        for (size_t i = from; i < to; ++i) d.noise = noiseSample(d.noise);
        drums = d;
        return;
    }
    for (size_t i = from; i < to; ++i) {
        const uint32_t h = d.phase[0] >> 9, t = d.phase[3] >> 9, tom = d.phase[2] >> 9;
        for (int k = 0; k < 4; ++k) d.phase[k] = (d.phase[k] + d.step[k]) & 0x7FFFF;
        const uint32_t hhNoise = bit(d.noise, kHiHatNoiseBit), sdNoise = bit(d.noise, kSnareNoiseBit);
        d.noise = noiseSample(d.noise);

        // Sources disagree on the middle term; h3 alone (not h3 ⊕ t5) is what the die-level
        // models and the measured chips show, and it gives the cymbal its brighter, denser
        // spectrum.
        const uint32_t x = (bit(h, 2) ^ bit(h, 7)) | bit(h, 3) | (bit(t, 3) ^ bit(t, 5));
        int out = 0;
        if constexpr ((Live & 1) != 0) out += d.exp[0][d.wave[0][(x << 9) | ((x ^ hhNoise) ? 0xD0 : 0x34)]];
        if constexpr ((Live & 2) != 0)
            out += d.exp[1][d.wave[1][(bit(h, 8) << 9) | ((bit(h, 8) ^ sdNoise) << 8)]];
        if constexpr ((Live & 4) != 0) out += d.exp[2][d.wave[2][tom & 1023]];
        if constexpr ((Live & 8) != 0) out += d.exp[3][d.wave[3][(x << 9) | 0x100]];
        acc[i] += 2 * out;
    }
    drums = d;
}

using DrumStretch = void (*)(Drums&, int32_t*, size_t, size_t);

template <size_t... Live>
constexpr std::array<DrumStretch, sizeof...(Live)> drumStretches(std::index_sequence<Live...>) {
    return {&renderDrums<unsigned(Live)>...};
}
constexpr auto DrumStretchTable = drumStretches(std::make_index_sequence<16>());

}  // namespace

// Hi-hat, snare, tom-tom and cymbal over one segment, in stretches between the samples where any
// of their envelopes steps. They have no modulation input; hi-hat, snare and cymbal take their
// phase from bits of the hi-hat's and the cymbal's phase generators and the noise, so those
// generators run even while silent.
void Opl2::renderPercussion(int32_t* acc, size_t len) {
    Operator* const ops[4] = {&op(7, 0), &op(7, 1), &op(8, 0), &op(8, 1)};
    const Channel* const channelOf[4] = {&channels_[7], &channels_[7], &channels_[8], &channels_[8]};
    Drums drums;
    int level[4];
    for (int k = 0; k < 4; ++k) {
        drums.step[k] = segmentStep(*ops[k], *channelOf[k]);
        drums.phase[k] = ops[k]->phase;
        drums.wave[k] = ops[k]->wave;
        level[k] = segmentLevel(*ops[k]);
        drums.exp[k] = attenuated(ops[k]->env.level() + level[k]);
    }
    drums.noise = noise_;
    for (size_t i = 0; i < len;) {
        const uint32_t counter = segmentStart_ + uint32_t(i);
        size_t until = kMaxSegment;
        unsigned live = 0;
        for (int k = 0; k < 4; ++k) {
            opl2::Envelope& env = ops[k]->env;
            if (env.stage() == Stage::Off) continue;
            if (env.due(counter)) {
                env.step(counter);
                drums.exp[k] = attenuated(env.level() + level[k]);
            }
            if (env.stage() != Stage::Off) live |= 1u << k;
            until = std::min(until, samplesUntilDue(env.stepMask(), counter + 1));
        }
        const size_t end = std::min(len, i + 1 + until);
        DrumStretchTable[live](drums, acc, i, end);
        i = end;
    }
    for (int k = 0; k < 4; ++k) ops[k]->phase = drums.phase[k];
    noise_ = drums.noise;
}

// The drums' phase generators and the noise over n samples of a segment in which every drum
// has run out.
void Opl2::advanceDrums(size_t n) {
    Operator* const ops[4] = {&op(7, 0), &op(7, 1), &op(8, 0), &op(8, 1)};
    const Channel* const channelOf[4] = {&channels_[7], &channels_[7], &channels_[8], &channels_[8]};
    for (int k = 0; k < 4; ++k)
        ops[k]->phase = (ops[k]->phase + uint32_t(n) * segmentStep(*ops[k], *channelOf[k])) & 0x7FFFF;
    for (size_t i = 0; i < n; ++i) noise_ = noiseSample(noise_);
}

void Opl2::renderSegment(int16_t* out, size_t len) {
    int32_t acc[kMaxSegment];
    std::fill_n(acc, len, 0);
    renderPairs(acc, len);
    if (rhythm_) renderPercussion(acc, len);
    for (size_t i = 0; i < len; ++i) out[i] = dacQuantize(std::clamp(acc[i], -32768, 32767));
}

}  // namespace chips
