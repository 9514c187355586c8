/*
 * Checks the resampler that turns sound at the chip's rate into 48000 or 44100 Hz. A synthesized
 * sine goes through a fresh resampler, and the level of one frequency in the result is measured in
 * decibels against the amplitude put in. The last test compares whole outputs sample for sample
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/host/web/SincResampler.h"

namespace platform {
namespace {

// About 49716 Hz, so input tones can reach about 24858 Hz, a little above either output's Nyquist
// limit.
constexpr double kChipRate = 3579545.0 / 72.0;

std::vector<int16_t> tone(double frequency, double rate, double seconds, double amplitude) {
    std::vector<int16_t> samples(size_t(rate * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            int16_t(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate)));
    return samples;
}

// The amplitude at one frequency (Goertzel), over the output past the filter's start.
double amplitudeAt(const std::vector<int16_t>& x, double frequency, double rate) {
    const size_t from = x.size() / 10;
    const double c = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / rate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < x.size(); ++i) {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // Rounding can push the squared magnitude just below zero, and without the clamp the square
    // root would be NaN.
    return 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / double(x.size() - from);
}

// The small term keeps silence finite, at -240 dB.
double db(double ratio) { return 20.0 * std::log10(ratio + 1e-12); }

std::vector<int16_t> convert(double outputRate, const std::vector<int16_t>& in) {
    SincResampler resampler(kChipRate, outputRate);
    std::vector<int16_t> out;
    resampler.process(in, out);
    return out;
}

TEST(SincResampler, TonesAboveTheOutputsNyquistLeaveAliasesSeventyDbDown) {
    constexpr double kAmplitude = 16000.0;
    for (double rate : {48000.0, 44100.0}) {
        // Just above the output's Nyquist limit, midway, and just below the input's.
        for (double frequency : {rate / 2 + 50, (rate + kChipRate) / 4, kChipRate / 2 - 50}) {
            const std::vector<int16_t> out = convert(rate, tone(frequency, kChipRate, 1.0, kAmplitude));
            // A tone that leaks through folds about half the output rate: at 48000 Hz, 24050 shows
            // up at 23950.
            const double alias = amplitudeAt(out, rate - frequency, rate);
            EXPECT_LT(db(alias / kAmplitude), -70.0) << rate << " Hz output, tone at " << frequency << " Hz";
        }
    }
}

TEST(SincResampler, TheAudibleBandPassesAtItsLevelAndPitch) {
    constexpr double kAmplitude = 16000.0;
    for (double rate : {48000.0, 44100.0}) {
        for (double frequency : {100.0, 1000.0, 15000.0, 0.85 * rate / 2}) {
            const std::vector<int16_t> out = convert(rate, tone(frequency, kChipRate, 0.5, kAmplitude));
            EXPECT_NEAR(db(amplitudeAt(out, frequency, rate) / kAmplitude), 0.0, 0.1)
                << rate << " Hz, " << frequency << " Hz";
            // Half a second of input gives half a second of output, less the filter's lag.
            EXPECT_NEAR(double(out.size()), rate * 0.5, 60.0);
        }
    }
}

TEST(SincResampler, PiecesOfAnyLengthGiveTheSameOutputAsOne) {
    const std::vector<int16_t> in = tone(3000.0, kChipRate, 0.2, 12000.0);
    const std::vector<int16_t> whole = convert(48000.0, in);
    SincResampler resampler(kChipRate, 48000.0);
    std::vector<int16_t> pieces;
    // Piece lengths run 1, 4, 13, 40, 121, 364, 392 and stay within 1 to 701, so the loop always
    // advances; the min trims the last piece. The resampler must carry its state between calls and
    // append to the output.
    for (size_t at = 0, n = 1; at < in.size(); at += n, n = n * 3 % 701 + 1)
        resampler.process(std::span(in).subspan(at, std::min(n, in.size() - at)), pieces);
    EXPECT_EQ(pieces, whole);
}

}  // namespace
}  // namespace platform
