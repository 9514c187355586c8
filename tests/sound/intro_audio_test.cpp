// Sound as a player hears it: the introduction rendered headless into a WAV file holds the
// theme, the notes of its first bar measure at their pitch and the chords change at its bar lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "../harness/Program.h"
#include "../harness/Wav.h"

namespace {

constexpr double kRate = 49716;  // the chip's own rate, as the WAV is written

// The samples of a WAV file the program wrote, once its header is checked field by field.
std::vector<int16_t> readWav(const std::string& path) {
    auto wav = testing_support::readWav(path);
    EXPECT_EQ(wav.error, "") << path;
    return std::move(wav.samples);
}

// Power of one frequency over a stretch of samples (Goertzel), with a Hann window.
double power(const std::vector<int16_t>& s, size_t from, size_t n, double hz) {
    const double w = 2 * M_PI * hz / kRate, coeff = 2 * std::cos(w);
    double a = 0, b = 0;
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
        const double c = hann * s[from + i] + coeff * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - coeff * a * b;
}

// The strongest frequency within a quarter tone of the expected one, in 0.25 Hz steps.
double peakNear(const std::vector<int16_t>& s, size_t from, size_t n, double hz) {
    double best = hz, bestPower = -1;
    for (double f = hz * 0.9715; f <= hz * 1.0293; f += 0.25)
        if (double p = power(s, from, n, f); p > bestPower) bestPower = p, best = f;
    return best;
}

double cents(double f, double ref) { return 1200 * std::log2(f / ref); }

TEST(IntroductionSound, TheThemePlaysItsChordsInTuneAndInTime) {
    auto dir = testing_support::freshFolder("intro-audio");
    const std::string wav = (dir / "intro.wav").string();
    // Fifteen seconds on the title, then through the instructions and the briefing.
    testing_support::LaunchOptions where;
    where.folder = dir;
    const auto run = testing_support::launchProgram(
        {"--seed", "5", "--keys", "<wait 900> a b", "--audio-out", wav}, where);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.has("music theme.mdi"));

    const auto samples = readWav(wav);
    ASSERT_GT(samples.size(), size_t(3 * kRate));
    double rms = 0;
    for (size_t i = 0; i < size_t(3 * kRate); ++i) rms += double(samples[i]) * samples[i];
    rms = std::sqrt(rms / (3 * kRate));
    EXPECT_GT(rms, 300) << "the title is silent";

    // The first bar (2.4 s at 100 a minute): the strings hold A3, D4 and F4 over a D in the bass.
    const size_t from = size_t(0.5 * kRate), n = size_t(1.5 * kRate);
    for (double note : {220.0, 293.665, 349.228}) {
        const double found = peakNear(samples, from, n, note);
        EXPECT_LT(std::abs(cents(found, note)), 5.0) << note << " Hz measured at " << found << " Hz";
        // And it stands out: a semitone away there is far less.
        EXPECT_GT(power(samples, from, n, note), 10 * power(samples, from, n, note * 1.0595)) << note;
    }

    // The chords change at the bar lines, 2.4 s apart: Dm, Bb, C, A, then Dm, Bb. In each bar its
    // own note stands well above the semitone that a neighbouring bar plays in its place; a tempo
    // a tenth off has drifted by half a bar at the sixth.
    struct Bar {
        int index;
        double own, other;
    };
    for (const Bar bar : {Bar{0, 220.0, 233.082}, Bar{1, 233.082, 220.0}, Bar{2, 261.626, 277.183},
                          Bar{3, 277.183, 261.626}, Bar{4, 220.0, 233.082}, Bar{5, 233.082, 220.0}}) {
        // Early and late in the bar: a slow tempo shows in the first, a fast one in the second.
        for (const double into : {0.15, 1.35}) {
            SCOPED_TRACE("bar " + std::to_string(bar.index + 1) + ", " + std::to_string(into) + " s into it");
            const size_t start = size_t((bar.index * 2.4 + into) * kRate), length = size_t(0.9 * kRate);
            ASSERT_LT(start + length, samples.size());
            EXPECT_GT(power(samples, start, length, bar.own), 10 * power(samples, start, length, bar.other));
        }
    }
}

// The change from the theme to the hail tune resets the chip while notes sound, which freezes
// them into a constant offset; the card's AC-coupled output lets it fade, so no quarter second
// of the recording stands far off zero.
TEST(IntroductionSound, TheTuneChangeLeavesNoOffset) {
    auto dir = testing_support::freshFolder("tune-change");
    const std::string wav = (dir / "intro.wav").string(), trace = (dir / "trace.txt").string();
    const std::string cmd = std::string(SPACE4_BINARY) + " --headless --seed 5 --drive-c " +
                            (dir / "c").string() + " --keys '<wait 180> a b c d <wait 180>' --audio-out " +
                            wav + " --trace " + trace + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream t(trace);
    bool hail = false;
    for (std::string line; std::getline(t, line);) hail |= line == "music hail.mdi";
    ASSERT_TRUE(hail);

    const auto samples = readWav(wav);
    const size_t window = size_t(kRate / 4);
    double worst = 0;
    for (size_t at = 0; at + window <= samples.size(); at += window / 2) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += samples[i];
        worst = std::max(worst, std::abs(sum / double(window)));
    }
    EXPECT_LT(worst, 200);
}

// A machine without a sound card still records the run: as long as the run, and silent.
TEST(IntroductionSound, WithoutASoundCardTheRecordingIsTheRunsSilence) {
    auto dir = testing_support::freshFolder("nosound-audio");
    const std::string wav = (dir / "silent.wav").string();
    const std::string cmd = std::string(SPACE4_BINARY) + " --headless --nosound --seed 5 --drive-c " +
                            (dir / "c").string() + " --keys '<wait 120> a' --audio-out " + wav +
                            " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto samples = readWav(wav);
    EXPECT_GT(samples.size(), size_t(2 * kRate));  // the two seconds of the wait, at least
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
