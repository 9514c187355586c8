// The output stage: volume without wrapping, and resampling to a device rate without folding
// what lies above the device's Nyquist frequency back into the audible band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/chips/Mixer.h"
#include "platform/host/AudioOutput.h"

namespace platform {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A sine of the given frequency and amplitude at the chip's rate, as a source.
AudioOutput::Source sine(double hz, double amplitude) {
    auto phase = std::make_shared<uint64_t>(0);
    return [=](int16_t* s, size_t n) {
        for (size_t i = 0; i < n; ++i, ++*phase)
            s[i] = int16_t(
                std::lround(amplitude * std::sin(2 * kPi * hz * double(*phase) / Mixer::kSampleRate)));
    };
}

double rmsOf(AudioOutput& out, size_t settle, size_t frames) {
    std::vector<int16_t> buffer(settle + frames);
    for (size_t done = 0; done < buffer.size(); done += 441)  // device-sized pieces
        out.produce(buffer.data() + done, std::min<size_t>(441, buffer.size() - done));
    double sum = 0;
    for (size_t i = settle; i < buffer.size(); ++i) sum += double(buffer[i]) * buffer[i];
    return std::sqrt(sum / double(frames));
}

double dB(double ratio) { return 20 * std::log10(ratio); }

TEST(AudioOutput, GainSaturatesInsteadOfWrapping) {
    int16_t s[] = {1000, -1000, 20000, -20000, 32767, -32768};
    applyGain(s, std::size(s), 3.0);
    const int16_t want[] = {3000, -3000, 32767, -32768, 32767, -32768};
    for (size_t i = 0; i < std::size(s); ++i) EXPECT_EQ(s[i], want[i]) << i;
    EXPECT_DOUBLE_EQ(volumeGain(100), kFullVolumeGain);
    EXPECT_DOUBLE_EQ(volumeGain(0), 0.0);
    EXPECT_DOUBLE_EQ(volumeGain(50), kFullVolumeGain / 2);
}

// Every sample at every volume comes out as the product rounded halves away from 0 and
// saturated, as it always has, computed or looked up: a recording's sound is the same whichever
// way it is made.
TEST(AudioOutput, GainRoundsEverySampleAtEveryVolumeAsLround) {
    std::vector<int16_t> all(65536), looked(65536);
    for (int volume = 0; volume <= 100; ++volume) {
        const double gain = volumeGain(volume);
        for (size_t i = 0; i < all.size(); ++i) all[i] = looked[i] = int16_t(int(i) - 32768);
        applyGain(all.data(), all.size(), gain);
        GainTable(gain).apply(looked.data(), looked.size());
        for (size_t i = 0; i < all.size(); ++i) {
            const long want = std::clamp(std::lround(double(int(i) - 32768) * gain), -32768L, 32767L);
            ASSERT_EQ(all[i], want) << "volume " << volume << ", sample " << int(i) - 32768;
            ASSERT_EQ(looked[i], want) << "looked up, volume " << volume << ", sample " << int(i) - 32768;
        }
    }
    // Products within an ulp of a half, where adding the half itself rounds.
    for (const double gain : {std::nextafter(0.5, 0.0), std::nextafter(1.5, 0.0), std::nextafter(2.5, 0.0)}) {
        int16_t s[] = {1, -1, 3, -3, 2001, -2001};
        applyGain(s, std::size(s), gain);
        for (size_t i = 0; i < std::size(s); ++i) {
            const int16_t in[] = {1, -1, 3, -3, 2001, -2001};
            EXPECT_EQ(s[i], std::lround(in[i] * gain)) << gain << " x " << in[i];
        }
    }
}

TEST(AudioOutput, AtTheChipsRateSamplesPassUntouched) {
    AudioOutput out(Mixer::kSampleRate, 49716, 1.0, sine(1000, 10000));
    EXPECT_FALSE(out.resampling());
    EXPECT_EQ(out.delay(), 0.0);
    std::vector<int16_t> got(500), want(500);
    out.produce(got.data(), got.size());
    sine(1000, 10000)(want.data(), want.size());
    EXPECT_EQ(got, want);
}

TEST(AudioOutput, ResamplingKeepsTheBandAndStopsAliases) {
    const double amplitude = 16000, inputRms = amplitude / std::sqrt(2.0);
    for (int rate : {44100, 48000, 22050}) {
        const double nyquist = rate / 2.0;
        AudioOutput pass(Mixer::kSampleRate, rate, 1.0, sine(1000, amplitude));
        EXPECT_TRUE(pass.resampling());
        EXPECT_NEAR(dB(rmsOf(pass, 4000, 20000) / inputRms), 0.0, 0.1) << rate;
        // Just above the device's Nyquist frequency: what SDL's own converter lets through at
        // about -5 dB must be at least 70 dB down.
        for (double hz : {nyquist * 1.05, std::min(nyquist * 1.5, 24000.0)}) {
            AudioOutput stop(Mixer::kSampleRate, rate, 1.0, sine(hz, amplitude));
            EXPECT_LT(dB(rmsOf(stop, 4000, 20000) / inputRms), -70.0)
                << rate << " Hz device, " << hz << " Hz tone";
        }
        EXPECT_LT(pass.delay(), 0.010) << rate;  // well inside the sound's latency budget
    }
}

// Once at rest the output is 0 for as long as the input is: a host may then write 0 itself and
// leave the resampler alone, and the sound after it starts cleanly.
TEST(AudioOutput, AtRestOnlyOnceTheFilterHoldsNothingButSilence) {
    for (int rate : {48000, 49716}) {
        auto played = std::make_shared<size_t>(0);
        const auto tone = sine(20000, 16000);
        AudioOutput out(Mixer::kSampleRate, rate, 1.0, [=](int16_t* s, size_t n) {
            tone(s, n);
            for (size_t i = 0; i < n; ++i, ++*played)
                if (*played >= 10000) s[i] = 0;
        });
        std::vector<int16_t> buffer(441);
        bool rested = false;
        for (int i = 0; i < 200; ++i) {
            const bool atRest = out.atRest();
            out.produce(buffer.data(), buffer.size());
            const bool zeros = std::all_of(buffer.begin(), buffer.end(), [](int16_t s) { return s == 0; });
            EXPECT_TRUE(zeros || !atRest) << rate << " Hz, buffer " << i;
            EXPECT_TRUE(*played >= 10000 || !atRest) << "at rest while the tone plays";
            rested |= atRest;
        }
        EXPECT_TRUE(rested) << rate;
    }
}

}  // namespace
}  // namespace platform
