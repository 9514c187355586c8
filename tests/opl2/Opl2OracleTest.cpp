// Our OPL2 against the die-modelled Nuked OPL3 (in OPL2 mode) on the same register streams,
// judged by what the ear hears: pitch, level, envelope timing, spectrum.
//
// Thresholds: pitch within 5 cents, levels within 1.5 dB, envelope times within 10 % or 2 ms,
// harmonic and band profiles within 1.5-3 dB RMS, LFO depths within 2 cents / 0.5 dB and their
// periods within 5 %. Each case prints its figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "OracleHarness.h"

namespace opl2test {
namespace {

constexpr double kPitchCents = 5;
constexpr double kLevelDb = 1.5;
// The larger of this share and kTimeSlackMs applies, so the two limits meet at 20 ms: below that
// the fixed 2 ms rules, above it the 10 %.
constexpr double kTimeFraction = 0.10;
constexpr double kTimeSlackMs = 2.0;
constexpr double kProfileDb = 1.5;

// One register stream rendered by both chips for the same number of samples. Index i is the same
// moment in both, so one from/to window can be applied to the pair.
struct Pair {
    std::vector<double> ours, nuked;
};

Pair renderBoth(const Stream& s, int64_t samples) {
    return {render(Emulator::Ours, s, samples), render(Emulator::Nuked, s, samples)};
}

double ms(double samples) { return samples * 1000.0 / kRate; }

// The reference alone sets the tolerance. A 5 ms attack may differ by 2 ms, a 50 ms one by 5 ms.
void expectTimeClose(double ours, double nuked, const std::string& what) {
    double tolerance = std::max(kTimeSlackMs, std::abs(nuked) * kTimeFraction);
    EXPECT_NEAR(ours, nuked, tolerance) << what;
}

// A carrier alone (the modulator silenced, connection additive), held at its sustain level.
Stream carrierTone(int fnum, int block, uint8_t carrier20, uint8_t wave, uint8_t carrier40 = 0) {
    // Bit 5 of register 01h enables waveform selection. Without it the wave chosen below would be
    // ignored and the tone would stay a sine.
    Stream s{{0, 0x01, 0x20}};
    Patch p;
    // Index 0 is the modulator and index 1 the carrier. Total level 3Fh is the strongest
    // attenuation the six bits can hold.
    p.ksl_tl[0] = 0x3F;
    p.ksl_tl[1] = carrier40;
    // The whole 20h-group byte goes in, so callers must set bit 5 (20h) themselves for a held
    // tone: 21h is sustain with multiple 1, 61h adds vibrato, A1h adds tremolo.
    p.am_vib_egt_ksr_mult[1] = carrier20;
    p.wave[1] = wave;
    p.fb_con = 0x01;
    setPatch(s, 0, 0, p);
    keyOn(s, 0, 0, fnum, block);
    return s;
}

TEST(Opl2Oracle, TonesOverTheOctavesInEveryWaveform) {
    // The first 4000 samples leave the onset out of the measurement. F-number 200h in block 0 has
    // a period of 2^20 / 512 = 2048 samples, so the window holds 16 whole cycles of the lowest
    // tone, and more whole cycles in the higher blocks.
    constexpr size_t from = 4000, to = from + 32768;
    for (int wave = 0; wave < 4; ++wave) {
        for (int block : {0, 2, 4, 6, 7}) {
            Pair r = renderBoth(carrierTone(0x200, block, 0x21, uint8_t(wave)), to);
            double f = frequencyOf(0x200, block);
            // Waveforms 2 and 3 repeat every half cycle.
            double fundamental = wave >= 2 ? 2 * f : f;
            // The expected pitch tells the peak search where to look, so it has to be the repeat
            // rate of the waveform and not the nominal note.
            double po = peakFrequency(r.ours, from, to, fundamental);
            double pn = peakFrequency(r.nuked, from, to, fundamental);
            double lo = rmsDb(r.ours, from, to), ln = rmsDb(r.nuked, from, to);
            // Harmonics are counted from the nominal f even for waveforms 2 and 3. Ten of them
            // then cover five of the doubled fundamental, and also the odd places between, where
            // those waveforms should have next to nothing.
            double hd = profileDistance(harmonicsDb(r.ours, from, to, f, 10),
                                        harmonicsDb(r.nuked, from, to, f, 10), -50);
            std::printf("wave %d block %d: pitch %+.2f c, level %.2f/%.2f dB, harmonics %.2f dB\n", wave,
                        block, cents(po, pn), lo, ln, hd);
            std::string what = "wave " + std::to_string(wave) + " block " + std::to_string(block);
            EXPECT_NEAR(cents(po, pn), 0, kPitchCents) << what;
            EXPECT_NEAR(lo, ln, kLevelDb) << what;
            EXPECT_LT(hd, kProfileDb) << what;
        }
    }
}

TEST(Opl2Oracle, FrequencyMultiples) {
    constexpr size_t from = 4000, to = from + 16384;
    for (int mult = 0; mult < 16; ++mult) {
        // 20h keeps the sustain bit set beside the multiple in the low four bits, so the tone
        // holds through the window.
        Pair r = renderBoth(carrierTone(0x1C0, 3, uint8_t(0x20 | mult), 0), to);
        // The multiple is not simply the register value: 0 halves the frequency, 11 repeats 10, 13
        // repeats 12, and 14 already gives 15. Searching at the plain value would look for the
        // peak in the wrong place.
        static constexpr double MultipleTable[16] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};
        double f = frequencyOf(0x1C0, 3, MultipleTable[mult]);
        double po = peakFrequency(r.ours, from, to, f), pn = peakFrequency(r.nuked, from, to, f);
        double lo = rmsDb(r.ours, from, to), ln = rmsDb(r.nuked, from, to);
        std::printf("mult %2d: %.1f Hz, pitch %+.2f c, level %.2f/%.2f dB\n", mult, pn, cents(po, pn), lo,
                    ln);
        EXPECT_NEAR(cents(po, pn), 0, kPitchCents) << "mult " << mult;
        EXPECT_NEAR(lo, ln, kLevelDb) << "mult " << mult;
    }
}

// Raw four-bit register values. A higher rate is faster, and a sustain level step is 3 dB of
// attenuation.
struct Adsr {
    int ar, dr, sl, rr;
};

// Attack end (1 dB below the peak), decay half-way to the sustain level, the sustain level, and
// the release time to 12 dB below it; times in ms from the onset and from the key-off.
struct EnvelopeFigures {
    // decayMs counts from the end of the attack, not from the onset. sustainDb is relative to the
    // peak, so it is zero or below for a note that has decayed. A time of -1 means the level was
    // never crossed.
    double attackMs, decayMs, sustainDb, releaseMs;
};

// Works on a level curve with one value per 32 samples, so indices into env are hops and must be
// multiplied by hop before they become times. The note must reach its peak and settle before
// keyOffAt.
EnvelopeFigures envelopeFigures(const std::vector<double>& x, int64_t keyOffAt, int sl) {
    constexpr size_t hop = 32, frame = 128;
    std::vector<double> env = envelopeDb(x, frame, hop);
    size_t start = onset(x) / hop;
    size_t off = size_t(keyOffAt) / hop;
    // The search ends at the key-off, so the peak belongs to the held part of the note.
    double peak = *std::max_element(env.begin() + long(start), env.begin() + long(off));
    long a = crossing(env, start, peak - 1, true);
    // A sustain step is 3 dB, so half of the way down is 1.5 dB a step: sustain level 4 lies 12 dB
    // below the peak and the crossing is sought at 6 dB.
    long d = crossing(env, size_t(a), peak - 1.5 * sl, false);  // half way down to sustain
    // Four hops of 32 samples make one frame of 128. Reading that far before the key-off keeps the
    // release out of the sustain figure.
    double sustain = env[off - 4] - peak;
    // The release is timed from the level actually held, not from the peak, so an error in the
    // sustain level does not also appear as a release error.
    long r = crossing(env, off, env[off - 4] - 12, false);
    auto t = [&](long i, size_t from) { return i < 0 ? -1.0 : ms(double((size_t(i) - from) * hop)); };
    return {t(a, start), t(d, size_t(a)), sustain, t(r, off)};
}

TEST(Opl2Oracle, AttackDecaySustainReleaseAtSeveralRates) {
    const Adsr cases[] = {{2, 3, 4, 3},    {4, 5, 6, 5},   {6, 4, 8, 7},     {8, 8, 3, 9},
                          {10, 6, 10, 11}, {12, 10, 5, 6}, {13, 12, 12, 13}, {15, 7, 6, 4}};
    for (const Adsr& c : cases) {
        // Long enough for the slowest attack and decay to finish before the key-off.
        int64_t keyOffAt = c.ar <= 2 ? 140000 : 60000;
        // Slow release rates get three times the room, so that the 12 dB drop still falls inside
        // the rendering.
        int64_t total = keyOffAt + (c.rr <= 3 ? 180000 : 60000);
        Stream s{{0, 0x01, 0x20}};
        Patch p;
        p.ksl_tl[0] = 0x3F;
        p.fb_con = 0x01;
        // The sustain bit holds the level until the key-off. With it clear the note would go on
        // fading after the decay, and there would be no steady level to read.
        p.am_vib_egt_ksr_mult[1] = 0x21;
        // Two four-bit values share a byte, the first in the high half: attack 2 with decay 3
        // gives 23h.
        p.ar_dr[1] = uint8_t(c.ar << 4 | c.dr);
        p.sl_rr[1] = uint8_t(c.sl << 4 | c.rr);
        setPatch(s, 0, 0, p);
        keyOn(s, 0, 0, 0x2A0, 5);
        keyOff(s, keyOffAt, 0, 0x2A0, 5);
        Pair r = renderBoth(s, total);
        EnvelopeFigures o = envelopeFigures(r.ours, keyOffAt, c.sl);
        EnvelopeFigures n = envelopeFigures(r.nuked, keyOffAt, c.sl);
        std::printf(
            "AR %2d DR %2d SL %2d RR %2d: attack %.1f/%.1f ms, decay %.1f/%.1f ms, "
            "sustain %.2f/%.2f dB, release %.1f/%.1f ms\n",
            c.ar, c.dr, c.sl, c.rr, o.attackMs, n.attackMs, o.decayMs, n.decayMs, o.sustainDb, n.sustainDb,
            o.releaseMs, n.releaseMs);
        std::string what = "AR " + std::to_string(c.ar) + " DR " + std::to_string(c.dr);
        expectTimeClose(o.attackMs, n.attackMs, what + " attack");
        expectTimeClose(o.decayMs, n.decayMs, what + " decay");
        EXPECT_NEAR(o.sustainDb, n.sustainDb, kLevelDb) << what;
        expectTimeClose(o.releaseMs, n.releaseMs, what + " release");
    }
}

TEST(Opl2Oracle, KeyScaleRateShortensDecayUpTheKeyboard) {
    struct Case {
        int ksr, block, fnum;
        bool noteSel;  // the key code's low bit from F-number bit 8 instead of bit 9
    };
    // F-number 300h has bits 8 and 9 both set, so NOTE-SEL could not matter there. The last two
    // cases use 100h, where only bit 8 is set: in block 4 the key code goes from 8 to 9 when the
    // bit's source changes.
    const Case cases[] = {{0, 1, 0x300, false}, {0, 4, 0x300, false}, {0, 7, 0x300, false},
                          {1, 1, 0x300, false}, {1, 4, 0x300, false}, {1, 7, 0x300, false},
                          {1, 4, 0x100, false}, {1, 4, 0x100, true}};
    for (const Case& c : cases) {
        Stream s{{0, 0x01, 0x20}, {0, 0x08, uint8_t(c.noteSel ? 0x40 : 0x00)}};
        Patch p;
        p.ksl_tl[0] = 0x3F;
        p.fb_con = 0x01;
        // The sustain bit is left clear, so the note keeps falling without a key-off. Bit 4 is the
        // key scale rate switch under test.
        p.am_vib_egt_ksr_mult[1] = uint8_t(0x01 | c.ksr << 4);
        // Attack 15 makes the onset almost immediate. Decay 5 here and release 5 below, with the
        // sustain level at its lowest, give the fall one nominal rate all the way down.
        p.ar_dr[1] = 0xF5;
        p.sl_rr[1] = 0xF5;
        setPatch(s, 0, 0, p);
        keyOn(s, 0, 0, c.fnum, c.block);
        Pair r = renderBoth(s, 40000);
        auto decay = [](const std::vector<double>& x) {
            std::vector<double> env = envelopeDb(x, 256, 32);
            size_t start = onset(x) / 32;
            double top = *std::max_element(env.begin(), env.end());
            // The difference is in hops of 32 samples, counted from the onset, so any delay before
            // the note does not enter the time.
            return ms(double((crossing(env, start, top - 20, false) - long(start)) * 32));
        };
        double o = decay(r.ours), n = decay(r.nuked);
        char what[64];
        std::snprintf(what, sizeof what, "KSR %d block %d F-number %03Xh NOTE-SEL %d", c.ksr, c.block, c.fnum,
                      c.noteSel);
        std::printf("%s: -20 dB after %.1f/%.1f ms\n", what, o, n);
        expectTimeClose(o, n, what);
    }
}

TEST(Opl2Oracle, KeyScaleLevelAttenuatesUpTheKeyboard) {
    constexpr size_t from = 4000, to = 20000;
    for (int ksl = 0; ksl < 4; ++ksl) {
        for (int block : {2, 4, 6, 7}) {
            // The key scale level sits in bits 7-6 of the 40h group. The total level below it
            // stays 0, so the attenuation measured comes from key scaling alone.
            Pair r = renderBoth(carrierTone(0x300, block, 0x21, 0, uint8_t(ksl << 6)), to);
            double lo = rmsDb(r.ours, from, to), ln = rmsDb(r.nuked, from, to);
            std::printf("KSL %d block %d: level %.2f/%.2f dB\n", ksl, block, lo, ln);
            EXPECT_NEAR(lo, ln, kLevelDb) << "KSL " << ksl << " block " << block;
        }
    }
}

// Meant for steady tones: the stream must still be sounding at sample 30000, and f0 must be its
// true fundamental, since the harmonics are read at multiples of it. Level and harmonics decide
// the result; the centroid is only printed.
void expectSameTimbre(const Stream& s, double f0, const std::string& what) {
    constexpr size_t from = 6000, to = 30000;
    Pair r = renderBoth(s, to);
    double lo = rmsDb(r.ours, from, to), ln = rmsDb(r.nuked, from, to);
    double hd =
        profileDistance(harmonicsDb(r.ours, from, to, f0, 12), harmonicsDb(r.nuked, from, to, f0, 12), -50);
    double co = spectralCentroid(r.ours, from, to), cn = spectralCentroid(r.nuked, from, to);
    std::printf("%s: level %.2f/%.2f dB, harmonics %.2f dB, centroid %.0f/%.0f Hz\n", what.c_str(), lo, ln,
                hd, co, cn);
    EXPECT_NEAR(lo, ln, kLevelDb) << what;
    EXPECT_LT(hd, kProfileDb) << what;
}

TEST(Opl2Oracle, FeedbackZeroToSeven) {
    for (int fb = 0; fb < 8; ++fb) {
        Stream s{{0, 0x01, 0x20}};
        Patch p;  // the modulator alone, with its self-feedback
        p.am_vib_egt_ksr_mult[0] = 0x21;
        p.am_vib_egt_ksr_mult[1] = 0x21;
        // The carrier is turned down and the connection is additive, so what is heard is the
        // modulator's own output, shaped by its feedback.
        p.ksl_tl[1] = 0x3F;
        // Feedback occupies bits 3-1 above the connection bit, so feedback 7 gives 0Fh.
        p.fb_con = uint8_t(0x01 | fb << 1);
        setPatch(s, 0, 0, p);
        keyOn(s, 0, 0, 580, 4);
        expectSameTimbre(s, frequencyOf(580, 4), "feedback " + std::to_string(fb));
    }
}

TEST(Opl2Oracle, BothConnections) {
    struct Case {
        // fbCon is the raw C0h byte: 04h is FM with feedback 2, and 0Bh is additive with feedback
        // 5.
        uint8_t modTl, modMult, fbCon, wave;
    };
    const Case cases[] = {{0x00, 1, 0x00, 0}, {0x08, 2, 0x00, 0}, {0x10, 1, 0x00, 0},
                          {0x20, 2, 0x00, 0}, {0x10, 1, 0x04, 1}, {0x10, 3, 0x04, 2},
                          {0x10, 1, 0x04, 3}, {0x00, 2, 0x01, 0}, {0x08, 1, 0x0B, 1}};
    for (const Case& c : cases) {
        Stream s{{0, 0x01, 0x20}};
        Patch p;
        p.am_vib_egt_ksr_mult[0] = uint8_t(0x20 | c.modMult);
        p.am_vib_egt_ksr_mult[1] = 0x21;
        p.ksl_tl[0] = c.modTl;
        p.wave[0] = p.wave[1] = c.wave;
        p.fb_con = c.fbCon;
        setPatch(s, 0, 0, p);
        keyOn(s, 0, 0, 580, 4);
        char what[96];
        std::snprintf(what, sizeof what, "%s TL %d mult %d wave %d", (c.fbCon & 1) ? "additive" : "FM",
                      c.modTl, c.modMult, c.wave);
        expectSameTimbre(s, frequencyOf(580, 4), what);
    }
}

// The period of a slowly varying sequence, by its autocorrelation, in sequence steps.
double period(const std::vector<double>& v, size_t minLag, size_t maxLag) {
    // Without removing the mean, the constant part of the sequence would add nearly the same large
    // amount at each lag and bury the swing.
    double mean = 0;
    for (double x : v) mean += x;
    mean /= double(v.size());
    double best = -1e300;
    size_t bestLag = minLag;
    // Both ends of the range are tried. The second condition keeps at least one pair of values in
    // the sum, so the division below cannot be by zero.
    for (size_t lag = minLag; lag <= maxLag && lag < v.size(); ++lag) {
        double c = 0;
        for (size_t i = 0; i + lag < v.size(); ++i) c += (v[i] - mean) * (v[i + lag] - mean);
        // Longer lags have fewer pairs, so the sum is averaged; otherwise short lags would win by
        // count alone.
        c /= double(v.size() - lag);
        // The strict comparison keeps the shortest lag on a tie, which favours one period over a
        // multiple of it.
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    return double(bestLag);
}

// The two low-frequency modulations, each at both depths of BDh: how far the tone swings and
// how long one swing takes, measured the same way in both chips.
TEST(Opl2Oracle, VibratoAndTremoloAtBothDepths) {
    using Track = std::function<std::vector<double>(const std::vector<double>&)>;
    const struct Modulation {
        const char* name;
        const char* unit;
        Stream tone;            // the carrier with its VIB or AM bit set
        uint8_t deepBit;        // BDh's depth bit
        Track track;            // the swinging quantity, one value a hop
        // Must equal the step used inside track, since it turns a lag back into samples.
        size_t hop;             // samples a value of the track
        // The range brackets the expected period: vibrato takes 8192 samples, or 32 values of 256,
        // within 16 to 64; tremolo takes 13440 samples, or 105 values of 128, within 60 to 160.
        size_t minLag, maxLag;  // where to look for the period, in values of the track
        double swingTolerance;
    } modulations[] = {
        {"vibrato", "cents", carrierTone(0x3FF, 4, 0x61, 0), 0x40,
         [](const std::vector<double>& x) {
             const double f = frequencyOf(0x3FF, 4);
             std::vector<double> c;
             // The start skips the onset. With 70000 samples this yields 238 values, a little over
             // seven vibrato swings.
             for (size_t at = 8192; at + 1024 <= x.size(); at += 256)
                 c.push_back(cents(peakFrequency(x, at, at + 1024, f), f));
             return c;
         },
         256, 16, 64, 2.0},
        {"tremolo", "dB", carrierTone(580, 6, 0xA1, 0), 0x80,
         [](const std::vector<double>& x) {
             // F-number 580 in block 6 fits about nine cycles into a 256-sample frame, so the
             // curve follows the tremolo and not the wave itself.
             std::vector<double> e = envelopeDb(x, 256, 128);
             // Drops the first 40 values, 5120 samples, so the attack is not counted as part of
             // the swing.
             return std::vector<double>(e.begin() + 40, e.end());
         },
         128, 60, 160, 0.5},
    };
    const auto swing = [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    for (const Modulation& m : modulations)
        for (bool deep : {false, true}) {
            SCOPED_TRACE(std::string(m.name) + (deep ? ", deep" : ", shallow"));
            Stream s = m.tone;
            // Only the depth bit is set. The rhythm bit stays clear, so the channel goes on as a
            // melodic one.
            s.push_back({0, 0xBD, uint8_t(deep ? m.deepBit : 0x00)});
            Pair r = renderBoth(s, 70000);
            const std::vector<double> to = m.track(r.ours), tn = m.track(r.nuked);
            const double po = period(to, m.minLag, m.maxLag) * double(m.hop),
                         pn = period(tn, m.minLag, m.maxLag) * double(m.hop);
            std::printf("%s %s: swing %.2f/%.2f %s, period %.0f/%.0f samples\n", m.name,
                        deep ? "deep" : "shallow", swing(to), swing(tn), m.unit, po, pn);
            EXPECT_NEAR(swing(to), swing(tn), m.swingTolerance);
            // The period is known only to one track value. For vibrato 5 % of 8192 is about 410
            // samples, which allows a difference of one step of 256 but not of two.
            EXPECT_NEAR(po, pn, pn * 0.05);
        }
}

// Channels 6-8 set up for the rhythm section, every drum on a plain sustained patch, and the
// drums of BDh bits 4-0 struck.
Stream rhythmStream(int bdConnection, uint8_t drums) {
    Stream s{{0, 0x01, 0x20}};
    Patch p;
    p.am_vib_egt_ksr_mult[0] = p.am_vib_egt_ksr_mult[1] = 0x21;
    // Attack 15 with decay 0, and sustain level 0 below, keep a struck drum at full level for the
    // whole measurement.
    p.ar_dr[0] = p.ar_dr[1] = 0xF0;
    p.sl_rr[0] = p.sl_rr[1] = 0x0F;
    // This softens the bass drum's modulation, but hi-hat and tom-tom are themselves the
    // modulators of channels 7 and 8, so for them it is volume.
    p.ksl_tl[0] = 0x08;
    p.fb_con = uint8_t(0x06 | bdConnection);
    for (int ch = 6; ch <= 8; ++ch) setPatch(s, 0, ch, p);
    // The three pitches are F-number 140h in block 2, 120h in block 3 and 210h in block 2. Bit 5
    // of the B0h group stays clear, so the channels are not keyed and only the drum bits start a
    // sound.
    s.push_back({0, 0xA6, 0x40});
    s.push_back({0, 0xB6, 0x09});
    s.push_back({0, 0xA7, 0x20});
    s.push_back({0, 0xB7, 0x0D});
    s.push_back({0, 0xA8, 0x10});
    s.push_back({0, 0xB8, 0x0A});
    // Comes last, so patches and pitches are in place when the drums are struck. 20h turns the
    // rhythm section on.
    s.push_back({0, 0xBD, uint8_t(0x20 | drums)});
    return s;
}

TEST(Opl2Oracle, EachRhythmInstrument) {
    // The order is that of the BDh bits, from 0 up to 4, because the index is also the shift that
    // selects the drum.
    const char* names[5] = {"hi-hat", "cymbal", "tom-tom", "snare", "bass drum"};
    for (int bdConnection : {0, 1}) {
        for (int drum = 0; drum < 5; ++drum) {
            // The connection is varied for the bass drum only; the other four run once, which
            // makes six renderings.
            if (bdConnection == 0 && drum != 4) continue;
            constexpr size_t from = 4000, to = 36000;
            Pair r = renderBoth(rhythmStream(bdConnection, uint8_t(1 << drum)), to);
            double lo = rmsDb(r.ours, from, to), ln = rmsDb(r.nuked, from, to);
            // Several drums are noisy and have no fundamental to count harmonics from, so their
            // spectra are compared by octave bands.
            double bd =
                profileDistance(octaveBandsDb(r.ours, from, to), octaveBandsDb(r.nuked, from, to), -30);
            double co = spectralCentroid(r.ours, from, to), cn = spectralCentroid(r.nuked, from, to);
            std::string what =
                std::string(names[drum]) + (drum == 4 ? (bdConnection ? " (carrier)" : " (FM)") : "");
            std::printf("%s: level %.2f/%.2f dB, octave bands %.2f dB, centroid %.0f/%.0f Hz\n", what.c_str(),
                        lo, ln, bd, co, cn);
            EXPECT_NEAR(lo, ln, kLevelDb) << what;
            EXPECT_LT(bd, 3.0) << what;
            EXPECT_NEAR(co, cn, cn * 0.10) << what;
        }
    }
}

// Hi-hat and snare both draw on the noise generator. Struck together their levels add as those
// of unrelated noises only if each reads a noise bit of its own; sharing one would make the pair
// louder than the references.
TEST(Opl2Oracle, HiHatAndSnareTogether) {
    constexpr size_t from = 4000, to = 36000;
    Pair r = renderBoth(rhythmStream(1, 0x09), to);
    double lo = rmsDb(r.ours, from, to), ln = rmsDb(r.nuked, from, to);
    std::printf("hi-hat and snare: level %.2f/%.2f dB\n", lo, ln);
    // Two equal unrelated noises add up to 3 dB, two identical ones to 6 dB. The usual 1.5 dB
    // limit could let part of that gap through, hence the much tighter one.
    EXPECT_NEAR(lo, ln, 0.3);
}

// A few seconds of music: nine melodic channels, then six and the rhythm section, with notes,
// rests and instruments that use every operator feature.
Stream passage(int64_t samples) {
    Stream s{{0, 0x01, 0x20}, {0, 0xBD, 0xC0}};
    // The fixed seed makes the passage the same on each run, so its figures can be compared
    // between runs. Adding or reordering a draw changes all notes after it.
    uint32_t seed = 2024;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so the upper half is used.
        return (seed >> 16) % n;
    };
    for (int ch = 0; ch < 9; ++ch) {
        Patch p;
        for (int w = 0; w < 2; ++w) {
            // Odd channels get vibrato, each third one tremolo, and the multiple runs from 1 to 3.
            // Channel 3's carrier, for instance, gets E3h.
            p.am_vib_egt_ksr_mult[w] =
                uint8_t(0x20 | (ch & 1 ? 0x40 : 0) | (ch % 3 == 0 ? 0x80 : 0) | (1 + w + ch % 2));
            p.ksl_tl[w] = uint8_t(w ? 0x00 : 0x10 + ch);
            p.ar_dr[w] = uint8_t(0xD0 | (2 + ch % 5));
            p.sl_rr[w] = uint8_t(0x40 | (4 + ch % 6));
            p.wave[w] = uint8_t((ch + w) & 3);
        }
        // Feedback goes from 0 to 4 over the channels, and channel 4 alone is additive: its byte
        // is 09h.
        p.fb_con = uint8_t(((ch % 5) << 1) | (ch == 4 ? 1 : 0));
        setPatch(s, 0, ch, p);
    }
    const int64_t eighth = kRate / 4;
    for (int64_t t = 0, step = 0; t < samples; t += eighth, ++step) {
        bool rhythm = t >= samples / 2;
        // Channels 6 to 8 supply the drums in the second half, so melodic notes must keep off
        // them.
        for (int ch = 0; ch < (rhythm ? 6 : 9); ++ch) {
            // One draw in four writes nothing for the channel, so its previous note is neither
            // ended nor struck again.
            if (rnd(4) == 0) continue;
            int fnum = 0x157 + int(rnd(0x150)), block = 2 + int(rnd(4));
            // The envelope restarts only when the key goes from off to on, so the key-off comes
            // first and the new note 40 samples later.
            keyOff(s, t, ch, fnum, block);
            keyOn(s, t + 40, ch, fnum, block);
        }
        if (rhythm) {
            // Clears the drum bits but keeps rhythm mode and both deep modulations, so that the
            // write 40 samples later strikes the drums afresh.
            s.push_back({t, 0xBD, 0xE0});
            // Hi-hat on each step, bass drum on even and snare on odd ones, cymbal on each fourth.
            // Step 3 writes EBh: snare, cymbal and hi-hat.
            s.push_back(
                {t + 40, 0xBD, uint8_t(0xE0 | (step % 2 ? 0x08 : 0x10) | 0x01 | (step % 4 == 3 ? 0x02 : 0))});
        }
    }
    return s;
}

TEST(Opl2Oracle, ALongerPassage) {
    constexpr int64_t samples = 4 * kRate;
    Pair r = renderBoth(passage(samples), samples);
    // Levels of 50 ms frames where the music is not near silence.
    constexpr size_t frame = kRate / 20;
    double sum = 0, worst = 0;
    int frames = 0;
    for (size_t at = 0; at + frame <= size_t(samples); at += frame) {
        double ln = rmsDb(r.nuked, at, at + frame);
        // Near silence a tiny difference in amplitude becomes many decibels. The reference alone
        // decides, so a frame where only our chip falls silent still counts.
        if (ln < -60) continue;
        double d = std::abs(rmsDb(r.ours, at, at + frame) - ln);
        sum += d;
        worst = std::max(worst, d);
        ++frames;
    }
    double bands = profileDistance(octaveBandsDb(r.ours, 0, size_t(samples)),
                                   octaveBandsDb(r.nuked, 0, size_t(samples)), -40);
    std::printf(
        "passage: %d frames, level difference mean %.2f dB, worst %.2f dB, "
        "octave bands %.2f dB\n",
        frames, sum / frames, worst, bands);
    // The passage has about 80 frames. This makes sure that the mean and the worst case rest on
    // most of them and not on a few loud ones.
    EXPECT_GT(frames, 60);
    EXPECT_LT(sum / frames, 1.0);
    // The mean shows a general drift in level; the worst frame shows a single wrong note that the
    // mean would smooth away.
    EXPECT_LT(worst, 3.0);
    EXPECT_LT(bands, 1.5);
}

}  // namespace
}  // namespace opl2test
