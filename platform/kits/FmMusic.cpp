#include "platform/kits/FmMusic.h"

#include <cmath>

namespace platform {

namespace {

// The modulator's offset within each operator register bank, channel 0-8; the carrier is 3
// higher.
constexpr uint8_t OperatorOffsetTable[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// Rhythm mode, voices 6-10: which operator offsets each drum plays on. The bass drum keeps
// both operators of channel 6; the other four are single operators of channels 7 and 8.
//
//   voice  drum      channel  operator  offset  BDh key bit
//     6    bass drum    6     1 and 2   10h/13h     4
//     7    snare        7        2        14h       3
//     8    tom-tom      8        1        12h       2
//     9    cymbal       8        2        15h       1
//    10    hi-hat       7        1        11h       0
struct RhythmVoice {
    int first, second;
    uint8_t keyBit;
};
constexpr RhythmVoice RhythmOperatorTable[5] = {
    {0x10, 0x13, 0x10}, {0x14, -1, 0x08}, {0x12, -1, 0x04}, {0x15, -1, 0x02}, {0x11, -1, 0x01}};

constexpr int kFirstRhythmVoice = 6;
constexpr int kLastVoice = 10;
constexpr int kLastChannel = 8;

constexpr uint8_t kRegWaveEnable = 0x01, kRegTimer1 = 0x02, kRegTimerControl = 0x04, kRegCsm = 0x08,
                  kRegRhythm = 0xBD;

// Pitch in sixteenths of a semitone above the C of 16.352 Hz, eight octaves.
constexpr int kPitchSteps = 1536;
constexpr double kBaseFrequency = 16.352;  // Hz
constexpr double kChipRate = 49716.0;      // Hz, the F-number's reference

}  // namespace

FmMusic::FmMusic(Machine& machine) : machine_(machine) {}

void FmMusic::oplSetPort(uint16_t port) { port_ = port; }

void FmMusic::writeRegister(uint8_t reg, uint8_t value) {
    image_[reg] = value;
    machine_.out(port_, reg);
    machine_.out(uint16_t(port_ + 1), value);
}

void FmMusic::writeBits(uint8_t reg, uint8_t mask, uint8_t bits) {
    writeRegister(reg, uint8_t((image_[reg] & ~mask) | (bits & mask)));
}

// The classic detection: with both timers masked and the flags reset the status must show no
// flag; timer 1 started at FFh must have overflowed, with IRQ and its flag, 80 µs later.
int16_t FmMusic::oplReset() {
    for (int r = 0x01; r <= 0xF4; ++r) writeRegister(uint8_t(r), 0);
    rhythm_ = false;

    writeRegister(kRegTimerControl, 0x60);
    writeRegister(kRegTimerControl, 0x80);
    uint8_t before = machine_.in(port_)&0xE0;
    writeRegister(kRegTimer1, 0xFF);
    writeRegister(kRegTimerControl, 0x21);
    machine_.advance(100 * kMicrosecond);
    uint8_t after = machine_.in(port_)&0xE0;
    writeRegister(kRegTimerControl, 0x60);
    writeRegister(kRegTimerControl, 0x80);
    return (before == 0x00 && after == 0xC0) ? 0 : -1;
}

void FmMusic::oplSetRhythm(int16_t on) {
    if (on) {
        for (int ch = kFirstRhythmVoice; ch <= kLastChannel; ++ch) writeBits(uint8_t(0xB0 + ch), 0x20, 0);
    }
    writeBits(kRegRhythm, 0x20, on ? 0x20 : 0);
    rhythm_ = on != 0;
}

void FmMusic::oplSetWaveEnable(int16_t on) { writeBits(kRegWaveEnable, 0x20, on ? 0x20 : 0); }
void FmMusic::oplSetCsm(int16_t on) { writeBits(kRegCsm, 0x80, on ? 0x80 : 0); }
void FmMusic::oplSetNoteSel(int16_t on) { writeBits(kRegCsm, 0x40, on ? 0x40 : 0); }
void FmMusic::oplSetAmDepth(int16_t on) { writeBits(kRegRhythm, 0x80, on ? 0x80 : 0); }
void FmMusic::oplSetVibDepth(int16_t on) { writeBits(kRegRhythm, 0x40, on ? 0x40 : 0); }

FmMusic::VoiceOperators FmMusic::operatorsOf(int16_t voice) const {
    if (voice < 0 || voice > kLastVoice) return {};
    if (rhythm_ && voice >= kFirstRhythmVoice) {
        const RhythmVoice& r = RhythmOperatorTable[voice - kFirstRhythmVoice];
        return {r.first, r.second};
    }
    if (voice > kLastChannel) return {};  // voices 9 and 10 exist only in rhythm mode
    return {OperatorOffsetTable[voice], OperatorOffsetTable[voice] + 3};
}

// The value's bits beyond the field's width are dropped, so a flag takes bit 0 of its byte.
void FmMusic::setOperatorField(int16_t voice, uint16_t value, uint8_t base, uint8_t mask, int shift,
                               bool skipFlagged) {
    VoiceOperators ops = operatorsOf(voice);
    const int offsets[2] = {ops.first, ops.second};
    const uint8_t bytes[2] = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
    for (int i = 0; i < 2; ++i) {
        if (offsets[i] < 0) continue;
        if (skipFlagged && (bytes[i] & 0x80)) continue;
        writeBits(uint8_t(base + offsets[i]), mask, uint8_t(bytes[i] << shift));
    }
}

void FmMusic::oplSetAm(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x20, 0x80, 7); }
void FmMusic::oplSetVib(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x20, 0x40, 6); }
void FmMusic::oplSetEg(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x20, 0x20, 5); }
void FmMusic::oplSetKsr(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x20, 0x10, 4); }
void FmMusic::oplSetMult(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x20, 0x0F, 0); }
void FmMusic::oplSetKsl(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x40, 0xC0, 6); }
void FmMusic::oplSetLevel(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x40, 0x3F, 0); }
void FmMusic::oplSetAttack(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x60, 0xF0, 4); }
void FmMusic::oplSetDecay(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x60, 0x0F, 0); }
void FmMusic::oplSetSustain(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x80, 0xF0, 4); }
void FmMusic::oplSetRelease(int16_t voice, uint16_t value) { setOperatorField(voice, value, 0x80, 0x0F, 0); }
void FmMusic::oplSetWave(int16_t voice, uint16_t value) {
    setOperatorField(voice, value, 0xE0, 0x03, 0, false);
}

void FmMusic::oplSetFeedback(int16_t voice, int16_t value) {
    if (voice < 0 || voice > kLastChannel) return;
    writeBits(uint8_t(0xC0 + voice), 0x0E, uint8_t(value << 1));
}

void FmMusic::oplSetConnection(int16_t voice, int16_t value) {
    if (voice < 0 || voice > kLastChannel) return;
    writeBits(uint8_t(0xC0 + voice), 0x01, uint8_t(value));
}

void FmMusic::oplKey(int16_t voice, int16_t on) {
    if (voice < 0 || voice > kLastVoice) return;
    if (rhythm_ && voice >= kFirstRhythmVoice) {
        writeBits(kRegRhythm, RhythmOperatorTable[voice - kFirstRhythmVoice].keyBit, on ? 0xFF : 0);
        return;
    }
    if (voice > kLastChannel) return;
    writeBits(uint8_t(0xB0 + voice), 0x20, on ? 0x20 : 0);
}

// s = (note·256 + ((bend − 8192) >> 5)·range + 8) >> 4 in sixteenths of a semitone, worked in
// 32 bits and limited to 0..1535. The placeholder note 1977 of a voice that has had no note
// yet therefore lands on the top of the range: s = 1535, 16.352 · 2^(1535/192) = 4171.0 Hz,
// block 7, F-number 687 (never heard: such a voice is keyed off).
void FmMusic::oplSetPitch(int16_t voice, int16_t note, int16_t key, int16_t bend, int16_t range) {
    if (voice < 0 || voice > kLastChannel) return;
    if (key == 0) oplKey(voice, 0);

    int32_t s = (int32_t(note) * 256 + ((int32_t(bend) - 8192) >> 5) * range + 8) >> 4;
    if (s < 0) s = 0;
    if (s > kPitchSteps - 1) s = kPitchSteps - 1;
    double frequency = kBaseFrequency * std::exp2(s / 192.0);
    int block = 0;
    long fnum = 0;
    for (; block < 8; ++block) {
        fnum = std::lrint(frequency * std::exp2(20 - block) / kChipRate);  // halves to even
        if (fnum <= 1023) break;
    }
    writeRegister(uint8_t(0xA0 + voice), uint8_t(fnum & 0xFF));
    writeBits(uint8_t(0xB0 + voice), 0x1F, uint8_t((block << 2) | (fnum >> 8)));

    if (key == 1) oplKey(voice, 1);
}

void farCopy(const uint8_t* src, uint8_t* dst, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) dst[i] = src[i];
}

}  // namespace platform
