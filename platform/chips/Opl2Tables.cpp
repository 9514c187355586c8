#include "platform/chips/Opl2Tables.h"

#include <cmath>
#include <numbers>

namespace chips::opl2 {

namespace {

Tables build() {
    Tables t{};
    // Quarter log-sine: -log2(sin) of the midpoints of 256 steps over a quarter wave, 8 fraction
    // bits; 2137 at the zero crossing down to 0 at the peak.
    std::array<uint16_t, 256> logsin{};
    for (int i = 0; i < 256; ++i) {
        double s = std::sin((i + 0.5) * std::numbers::pi / 512.0);
        logsin[size_t(i)] = uint16_t(std::lround(-std::log2(s) * 256.0));
    }
    // 2^x over one octave, 10 fraction bits: 2042 down to 1024.
    std::array<uint16_t, 256> exp8{};
    for (int i = 0; i < 256; ++i)
        exp8[size_t(i)] = uint16_t(std::lround(1024.0 * std::exp2((255 - i) / 256.0)));
    for (int L = 0; L < kNegative; ++L) {
        t.exp[size_t(L)] = int16_t((2 * exp8[size_t(L & 0xFF)]) >> (L >> 8));
        t.exp[size_t(kNegative + L)] = int16_t(~t.exp[size_t(L)]);
    }

    for (int p = 0; p < 1024; ++p) {
        // The quarter table is read forwards in the first and third quarters, mirrored in the
        // second and fourth.
        int q = (p & 0x100) ? (~p & 0xFF) : (p & 0xFF);
        uint16_t mag = logsin[size_t(q)];
        bool secondHalf = (p & 0x200) != 0;
        bool oddQuarter = (p & 0x100) != 0;
        t.wave[0][size_t(p)] = uint16_t(mag | (secondHalf ? kNegative : 0));  // sine
        t.wave[1][size_t(p)] = secondHalf ? kSilentWave : mag;                // half-sine
        t.wave[2][size_t(p)] = mag;                                           // |sine|
        t.wave[3][size_t(p)] = oddQuarter ? kSilentWave : mag;                // quarter pulses
    }
    return t;
}

}  // namespace

const Tables& tables() {
    static const Tables t = build();
    return t;
}

}  // namespace chips::opl2
