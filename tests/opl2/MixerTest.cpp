// The mixer's output stage: the card's AC coupling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/chips/Mixer.h"

namespace {

using platform::kMillisecond;
using platform::Nanos;

// Channel 0 sounding a sustained 440 Hz sine on its carrier alone.
constexpr std::pair<uint8_t, uint8_t> NoteTable[] = {{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x63, 0xF0},
                                                     {0xC0, 0x01}, {0xA0, 0x44}, {0xB0, 0x32}};

void playNote(platform::Mixer& mixer, Nanos t) {
    for (auto [reg, value] : NoteTable) mixer.oplWrite(t, reg, value);
}
void playNote(chips::Opl2& chip) {
    for (auto [reg, value] : NoteTable) chip.write(reg, value);
}

std::vector<int16_t> renderTo(platform::Mixer& mixer, Nanos t) {
    std::vector<int16_t> out;
    mixer.renderUntil(t, out);
    return out;
}

size_t at(int ms) { return size_t(ms * platform::Mixer::kSampleRate / 1000); }

double rms(const std::vector<int16_t>& x, size_t from, size_t to) {
    double s = 0;
    for (size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
    return std::sqrt(s / double(to - from));
}

// Zeroing every register, as a program's chip reset does, freezes the sounding note's phase and
// envelope: the chip holds a constant. The coupled output lets it fade instead of holding it and
// clicking when it ends.
TEST(MixerCoupling, ANoteFrozenByAResetFadesToSilence) {
    platform::Mixer mixer;
    playNote(mixer, 0);
    // Freeze at a moment where the sine stands well away from zero.
    const Nanos freeze = 100 * kMillisecond + 568'000;
    for (int reg = 0x01; reg <= 0xF5; ++reg) mixer.oplWrite(freeze, uint8_t(reg), 0);
    std::vector<int16_t> out = renderTo(mixer, 1000 * kMillisecond);

    chips::Opl2 chip;  // the chip alone holds the offset
    std::vector<int16_t> raw(out.size());
    playNote(chip);
    chip.generate(raw.data(), at(100) + 28);
    for (int reg = 0x01; reg <= 0xF5; ++reg) chip.write(uint8_t(reg), 0);
    chip.generate(raw.data() + at(100) + 28, raw.size() - at(100) - 28);
    ASSERT_GT(std::abs(raw[at(900)]), 300) << "pick a freeze moment off the zero crossing";

    auto [lo, hi] = std::minmax_element(out.begin() + long(at(500)), out.end());
    EXPECT_LE(std::max(std::abs(int(*lo)), std::abs(int(*hi))), 2);
}

// Five hertz is far below any note: a tone keeps its level through the coupling.
TEST(MixerCoupling, ATonePassesAtItsLevel) {
    platform::Mixer mixer;
    playNote(mixer, 0);
    std::vector<int16_t> out = renderTo(mixer, 600 * kMillisecond);
    chips::Opl2 chip;
    playNote(chip);
    std::vector<int16_t> raw(out.size());
    chip.generate(raw.data(), raw.size());
    double db = 20 * std::log10(rms(out, at(200), at(600)) / rms(raw, at(200), at(600)));
    EXPECT_NEAR(db, 0, 0.05);
}

}  // namespace

// A host may stop caring about time while the mixer is silent: it must say so only while its
// output is zero and nothing handed in is still to be played.
TEST(MixerSilence, OnlyWhileTheOutputIsZeroAndNothingWaits) {
    platform::Mixer mixer;
    EXPECT_TRUE(mixer.silent());
    playNote(mixer, 0);
    EXPECT_FALSE(mixer.silent()) << "a note handed in but not yet played";
    renderTo(mixer, 100 * kMillisecond);
    EXPECT_FALSE(mixer.silent()) << "a note sounding";
    for (uint8_t reg : {0x60, 0x63}) mixer.oplWrite(100 * kMillisecond, reg, 0xFF);  // fastest rates
    for (uint8_t reg : {0x80, 0x83}) mixer.oplWrite(100 * kMillisecond, reg, 0x0F);  // fastest release
    mixer.oplWrite(100 * kMillisecond, 0xB0, 0x12);                                  // key off
    renderTo(mixer, 150 * kMillisecond);
    EXPECT_FALSE(mixer.silent()) << "the output stage still settling";
    renderTo(mixer, 1500 * kMillisecond);
    EXPECT_TRUE(mixer.silent());
    std::vector<int16_t> after = renderTo(mixer, 1600 * kMillisecond);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t s) { return s == 0; }));

    mixer.dacSpeaker(1600 * kMillisecond, true);
    mixer.dacPlay(1600 * kMillisecond, 100'000, std::vector<uint8_t>(100, 0xF0));  // 10 ms
    EXPECT_FALSE(mixer.silent());
    renderTo(mixer, 1605 * kMillisecond);
    EXPECT_FALSE(mixer.silent()) << "a transfer playing";
    renderTo(mixer, 3000 * kMillisecond);
    EXPECT_TRUE(mixer.silent());
}

// Resting through a silence instead of rendering it leaves the chip where rendering would: a
// note with tremolo and vibrato after it comes out sample for sample the same.
TEST(MixerSilence, RestingThroughItIsRenderingIt) {
    platform::Mixer rendered, rested;
    const Nanos silence = 1234 * kMillisecond + 17;
    std::vector<int16_t> a = renderTo(rendered, silence);
    ASSERT_TRUE(rested.silent());
    EXPECT_EQ(rested.restUntil(silence), a.size());
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ(rested.restUntil(silence), 0u) << "nothing twice";
    for (platform::Mixer* m : {&rendered, &rested}) {
        playNote(*m, silence);
        m->oplWrite(silence, 0xBD, 0xC0);  // deep tremolo and vibrato
        m->oplWrite(silence, 0x23, 0xE1);  // the carrier follows both
    }
    EXPECT_EQ(renderTo(rendered, silence + 300 * kMillisecond),
              renderTo(rested, silence + 300 * kMillisecond));
}

// The BIOS's beep for a key that finds the keyboard buffer full: a square wave on the PC's
// speaker, mixed into the output for its length, after which the mixer is silent again.
TEST(MixerSilence, TheKeyboardBeepSoundsForItsLengthAndEnds) {
    platform::Mixer mixer;
    mixer.speakerBeep(10 * kMillisecond);
    EXPECT_FALSE(mixer.silent());
    const std::vector<int16_t> out = renderTo(mixer, 10 * kMillisecond + platform::Mixer::kBeepLength);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + long(at(10)), [](int16_t s) { return s == 0; }));
    // Sign changes over the beep: two a cycle.
    size_t flips = 0;
    for (size_t i = at(10) + 1; i < out.size(); ++i) flips += (out[i] >= 0) != (out[i - 1] >= 0);
    const double cycles = platform::Mixer::kBeepHz * double(platform::Mixer::kBeepLength) / platform::kSecond;
    EXPECT_NEAR(double(flips) / 2, cycles, 2.0);
    EXPECT_GT(rms(out, at(20), at(80)), 1000.0);
    renderTo(mixer, 2000 * kMillisecond);
    EXPECT_TRUE(mixer.silent()) << "the beep ends";
}
