#include "fmaccess/FmAccess.h"

namespace fmaccess {

namespace {

// Record byte positions of the first operator's fields; the second's are 13 further on.
enum Field : uint8_t {
    kKsl = 0,
    kMult,
    kFeedback,
    kAttack,
    kSustain,
    kEg,
    kDecay,
    kRelease,
    kLevel,
    kAm,
    kVib,
    kKsr,
    kConnection
};
constexpr int kSecond = 13;
constexpr int kWave1 = 26, kWave2 = 27;
constexpr int kOperatorBytes = 13;
constexpr int kRecordBytes = 28;

constexpr int16_t kNoNote = 1977;  // a voice that has had no note yet
constexpr int16_t kBendCentre = 8192;
constexpr int16_t kKeyUnchanged = 2;  // oplSetPitch: neither key-off first nor key-on after

// One single-operator drum: bytes 0-12 of a record, then its wave select (byte 26).
using DrumValues = std::array<uint8_t, 14>;

// The built-in instruments, fields in record order.
struct InstrumentData {
    InstrumentRecord melodic;
    InstrumentRecord bassDrum;
    std::array<DrumValues, 4> drums;  // snare, tom-tom, cymbal, hi-hat: voices 7, 8, 9, 10
};

//                              KSL MUL  FB  AR  SL  EG  DR  RR  TL  AM VIB KSR CON
constexpr InstrumentData InstrumentDataTable{
    {{1, 1, 3, 15, 5, 0, 1, 3, 15, 0, 0, 0, 1,   // melodic, 1st
      0, 1, 1, 15, 7, 0, 2, 4, 0,  0, 0, 1, 0,   // melodic, 2nd
      0, 0}},                                    // wave selects
    {{0, 0, 0, 10, 4, 0, 8, 12, 11, 0, 0, 0, 1,  // bass drum, 1st
      0, 0, 0, 13, 4, 0, 6, 15, 0,  0, 0, 0, 1,  // bass drum, 2nd
      0, 0}},
    {{{0, 12, 0, 15, 11, 0, 8, 5, 0, 0, 0, 0, 0, 0},   // snare
      {0, 4, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0, 0},    // tom-tom
      {0, 1, 0, 15, 11, 0, 5, 5, 0, 0, 0, 0, 0, 0},    // cymbal
      {0, 1, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0, 0}}},  // hi-hat
};

void putDrum(InstrumentRecord& r, const uint8_t* values) {
    for (int i = 0; i < kOperatorBytes; ++i) r.bytes[size_t(i)] = values[i];
    r.bytes[kWave1] = values[kOperatorBytes];
}

}  // namespace

FmAccess::FmAccess(platform::FmMusic& kit) : kit_(kit) {}

int16_t FmAccess::fmInit(int16_t port) {
    if (port > 0) kit_.oplSetPort(uint16_t(port));
    int16_t r = kit_.oplReset();
    if (r == 0) fmInitVoices();
    return r;
}

void FmAccess::fmInitVoices() {
    for (int16_t v = 0; v <= 10; ++v) fmSetVolume(v, 0);
    kit_.oplReset();
    for (int16_t v = 0; v <= 10; ++v) fmSetVolume(v, 0);
    for (int v = 0; v <= 8; ++v) {
        voiceBend_[size_t(v)] = kBendCentre;
        voiceNote_[size_t(v)] = kNoNote;
    }
    fmSetPercussion(0);
    kit_.oplSetCsm(0);
    kit_.oplSetNoteSel(0);
    kit_.oplSetAmDepth(0);
    kit_.oplSetVibDepth(0);
    fmSetBendRange(1);
    fmResetWaves(1);
}

void FmAccess::fmSetPercussion(int16_t on) {
    if (on) {
        kit_.oplSetRhythm(1);
        percussion_ = true;
        voiceLimit_ = 10;
        // The tom-tom and the snare share their pitch registers; both start keyed off.
        voiceNote_[8] = 24;
        voiceBend_[8] = kBendCentre;
        kit_.oplSetPitch(8, 24, 0, kBendCentre, bendRange_);
        voiceNote_[7] = 31;
        voiceBend_[7] = kBendCentre;
        kit_.oplSetPitch(7, 31, 0, kBendCentre, bendRange_);
    } else {
        kit_.oplSetRhythm(0);
        percussion_ = false;
        voiceLimit_ = 8;
        for (int v = 0; v <= 8; ++v) {
            voiceBend_[size_t(v)] = kBendCentre;
            voiceNote_[size_t(v)] = kNoNote;
        }
    }
    fmLoadDefaults();
}

void FmAccess::fmLoadDefaults() {
    int lastMelodic = percussion_ ? 5 : 8;
    for (int v = 0; v <= lastMelodic; ++v) instrumentTable[size_t(v)] = InstrumentDataTable.melodic;
    if (percussion_) {
        instrumentTable[6] = InstrumentDataTable.bassDrum;
        for (int d = 0; d < 4; ++d)
            putDrum(instrumentTable[size_t(7 + d)], InstrumentDataTable.drums[size_t(d)].data());
    }
    for (int16_t v = 0; v <= voiceLimit_; ++v) fmApplyInstrument(v);
}

void FmAccess::fmApplyInstrument(int16_t voice) {
    if (!validVoice(voice)) return;
    const auto& b = instrumentTable[size_t(voice)].bytes;
    // The first operator's byte as it stands, the second's masked to its field.
    auto pair = [&](int field, int mask) {
        return uint16_t(b[size_t(field)] + (b[size_t(field + kSecond)] & mask) * 256);
    };
    voiceAdditive_[size_t(voice)] = b[kConnection] == 0 ? 1 : 0;
    kit_.oplSetLevel(voice, pair(kLevel, 63));
    kit_.oplSetConnection(voice, voiceAdditive_[size_t(voice)]);
    kit_.oplSetMult(voice, pair(kMult, 15));
    kit_.oplSetEg(voice, pair(kEg, 15));
    kit_.oplSetAttack(voice, pair(kAttack, 15));
    kit_.oplSetSustain(voice, pair(kSustain, 15));
    kit_.oplSetDecay(voice, pair(kDecay, 15));
    kit_.oplSetRelease(voice, pair(kRelease, 15));
    kit_.oplSetAm(voice, pair(kAm, 15));
    kit_.oplSetVib(voice, pair(kVib, 15));
    kit_.oplSetKsr(voice, pair(kKsr, 15));
    kit_.oplSetKsl(voice, pair(kKsl, 3));
    kit_.oplSetFeedback(voice, b[kFeedback]);
    kit_.oplSetWave(voice, uint16_t(b[kWave1] + (b[kWave2] & 3) * 256));
}

void FmAccess::fmLoadInstrument(int16_t voice, const uint8_t* record) {
    if (!validVoice(voice) || record == nullptr) return;
    uint8_t* dst = instrumentTable[size_t(voice)].bytes.data();
    if (!singleOperator(voice)) {
        platform::farCopy(record, dst, kRecordBytes);
    } else {
        platform::farCopy(record, dst, kOperatorBytes);
        platform::farCopy(record + kWave1, dst + kWave1, 1);
    }
    fmApplyInstrument(voice);
}

// Volume 0..127 scales the output level's loudness (63 − level). A voice whose operators both
// sound scales only the second; a modulated voice scales both, which also tames its timbre.
void FmAccess::fmSetVolume(int16_t voice, int16_t volume) {
    if (!validVoice(voice)) return;
    size_t v = size_t(voice);
    if (volume < 0) volume = voiceVolume_[v];
    else voiceVolume_[v] = volume;

    const auto& b = instrumentTable[v].bytes;
    int16_t a = int16_t(63 - b[kLevel]);
    int16_t c = int16_t(63 - b[kLevel + kSecond]);
    if (voiceAdditive_[v] == 0 || singleOperator(voice)) a = int16_t((volume * a + 64) / 128);
    int16_t first = int16_t(63 - a);
    c = int16_t((volume * c + 64) / 128);
    int16_t second = int16_t(63 - c);

    if (singleOperator(voice)) kit_.oplSetLevel(voice, uint16_t(0x8000 + first));
    else if (voiceAdditive_[v] == 1) kit_.oplSetLevel(voice, uint16_t(second * 256 + 0x80));
    else kit_.oplSetLevel(voice, uint16_t(second * 256 + first));
}

void FmAccess::fmNoteOn(int16_t voice, int16_t note) {
    if (!validVoice(voice) || note == 0) return;
    int16_t n = int16_t(note - 12);
    if (n < 0) n = 0;
    if (n > 95) n = 95;
    size_t v = size_t(voice);
    if (!percussion_ || voice <= 6) {
        voiceNote_[v] = n;
        kit_.oplSetPitch(voice, n, 1, voiceBend_[v], bendRange_);
    } else if (voice == 8) {
        // The tom-tom's channel also carries the snare, tuned a fifth above and keyed with it.
        voiceNote_[8] = n;
        voiceNote_[7] = int16_t(n + 7);
        kit_.oplSetPitch(8, n, 1, voiceBend_[8], bendRange_);
        kit_.oplSetPitch(7, int16_t(n + 7), 1, voiceBend_[8], bendRange_);
    } else {
        kit_.oplKey(voice, 1);
    }
}

void FmAccess::fmNoteOff(int16_t voice) {
    if (!validVoice(voice)) return;
    voiceNote_[size_t(voice)] = 0;
    kit_.oplKey(voice, 0);
}

void FmAccess::fmPitchBend(int16_t voice, int16_t bend) {
    if (!validVoice(voice) || singleOperator(voice)) return;
    size_t v = size_t(voice);
    voiceBend_[v] = bend;
    kit_.oplSetPitch(voice, voiceNote_[v], kKeyUnchanged, bend, bendRange_);
}

void FmAccess::fmSetBendRange(int16_t range) {
    if (range < 1) range = 1;
    if (range > 12) range = 12;
    bendRange_ = range;
}

void FmAccess::fmResetWaves(int16_t enable) {
    for (int16_t v = 0; v <= 10; ++v) kit_.oplSetWave(v, 0);
    kit_.oplSetWaveEnable(enable != 0 ? 1 : 0);
}

}  // namespace fmaccess
