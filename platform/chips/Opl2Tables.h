#pragma once
// The YM3812's constant tables. The chip works in the log domain: a wave sample is looked up as
// an attenuation (a quarter log-sine in 1/256 octave steps), the envelope and levels are added to
// it, and one exponent table turns the sum back into a linear 13-bit value. Everything here is
// built once, at first use, from the published formulas.
#include <array>
#include <cstdint>

namespace chips::opl2 {

// The envelope generator's 9-bit attenuation, 0.1875 dB a step.
constexpr int kEnvelopeMax = 511;
// From 12 octaves (72 dB, 384 envelope steps) of attenuation on, the exponent table holds only 0
// (and its complement −1 on the negative half): an attenuation beyond it reads the same values
// as this one, and keeping to it keeps the part of the table in use small enough for the cache.
constexpr int kMutedAttenuation = 384;
// Attenuation that silences a wave sample outright: 12 octaves, where the exponent table holds 0.
constexpr uint16_t kSilentWave = 0x0C00;
// Sign flag of a wave sample: the negative half is the bitwise complement of the magnitude.
// It sits above the largest attenuation an operator reaches (kSilentWave plus the envelope's
// 511 · 8), so a wave sample plus its attenuation indexes the signed exponent table.
constexpr uint16_t kNegative = 0x2000;
static_assert(kSilentWave + 8 * kEnvelopeMax < kNegative);

struct Tables {
    // wave[w][phase]: attenuation (1/256 octave) of each of the 1024 phase steps of waveform
    // w, with kNegative for the negative half.
    std::array<std::array<uint16_t, 1024>, 4> wave;
    // exp[L]: linear magnitude for the total attenuation L, 0..1FFFh: (2 · exp8[L & FFh]) >> (L >> 8);
    // exp[kNegative + L] is its bitwise complement, the same magnitude on the negative half.
    std::array<int16_t, 2 * kNegative> exp;
};

const Tables& tables();

// MULT register 0-15 as twice the frequency factor (½ → 1), so the phase step stays integer.
inline constexpr std::array<uint8_t, 16> MultTimesTwoTable{1,  2,  4,  6,  8,  10, 12, 14,
                                                           16, 18, 20, 20, 24, 24, 30, 30};

// Key scale level ROM, indexed by the F-number's top four bits. Four times an entry, less 32 for
// every block below 8, is the 6 dB/octave attenuation in envelope steps (0.1875 dB).
inline constexpr std::array<uint8_t, 16> KslRomTable{0,  32, 40, 45, 48, 51, 53, 55,
                                                     56, 58, 59, 60, 61, 62, 63, 64};

// KSL register value → right shift of the 6 dB/octave base: 1 = 3 dB/oct, 2 = 1.5 dB/oct,
// 3 = 6 dB/oct (the encoding is not ascending). Register 0 applies none (see kslAttenuation).
inline constexpr std::array<uint8_t, 4> KslShiftTable{0, 1, 2, 0};

// Key scale level in envelope steps (0.1875 dB) for one operator's F-number, block and KSL.
constexpr int kslAttenuation(int fnum, int block, int ksl) {
    if (ksl == 0) return 0;
    int base = 4 * KslRomTable[(fnum >> 6) & 15] - 32 * (8 - block);
    if (base < 0) base = 0;
    return base >> KslShiftTable[ksl & 3];
}

}  // namespace chips::opl2
