// The chip on its own: register image, wave-select enable, key-off, CSM, rhythm keys, the DAC,
// and the very samples of recorded passages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/chips/Opl2.h"

namespace {

std::vector<int16_t> run(chips::Opl2& chip, int samples) {
    std::vector<int16_t> out(static_cast<size_t>(samples));
    for (int16_t& s : out) s = chip.generate();
    return out;
}

int peak(const std::vector<int16_t>& v) {
    int m = 0;
    for (int16_t s : v) m = std::max(m, std::abs(int(s)));
    return m;
}

// Channel 0's carrier alone at full level, sustained; the modulator silent (attack rate 0
// holds it at full attenuation).
void carrierPatch(chips::Opl2& chip, uint8_t release = 0x0F) {
    chip.write(0x20, 0x21);
    chip.write(0x23, 0x21);
    chip.write(0x40, 0x3F);
    chip.write(0x43, 0x00);
    chip.write(0x60, 0x00);
    chip.write(0x63, 0xF0);
    chip.write(0x83, release);
    chip.write(0xC0, 0x01);
    chip.write(0xA0, 0x44);
}

TEST(Opl2, PowerOnIsSilentAndTheImageHoldsWhatWasWritten) {
    chips::Opl2 chip;
    EXPECT_EQ(peak(run(chip, 2000)), 0);
    chip.write(0x43, 0x15);
    chip.write(0xF5, 0x03);
    EXPECT_EQ(chip.reg(0x43), 0x15);
    EXPECT_EQ(chip.reg(0xF5), 0x03);
    chip.reset();
    EXPECT_EQ(chip.reg(0x43), 0);
}

TEST(Opl2, WritesWhereNoRegisterIsChangeNothingHeard) {
    // Addresses between the register groups: a chip that decoded them into a neighbour would
    // change the note.
    chips::Opl2 plain, poked;
    for (chips::Opl2* c : {&plain, &poked}) {
        carrierPatch(*c);
        c->write(0xB0, 0x32);
    }
    for (uint8_t address : {0x06, 0x07, 0x1F, 0x36, 0x56, 0x76, 0x96, 0xA9, 0xB9, 0xC9, 0xD0, 0xF6})
        poked.write(address, 0xFF);
    EXPECT_EQ(run(plain, 3000), run(poked, 3000));
    EXPECT_GT(peak(run(plain, 100)), 1000);
}

TEST(Opl2, WaveSelectReadsAsSineUntilEnabledAndKeepsTheSelection) {
    chips::Opl2 sine, selected;
    for (chips::Opl2* c : {&sine, &selected}) {
        carrierPatch(*c);
        c->write(0xB0, 0x32);
    }
    selected.write(0xE3, 0x01);  // half-sine, but 01h bit 5 is still clear
    EXPECT_EQ(run(sine, 3000), run(selected, 3000));

    selected.write(0x01, 0x20);
    std::vector<int16_t> half = run(selected, 3000);
    // The negative half is silent; the muted modulator's negative half reads ~0 = -1.
    EXPECT_GE(*std::min_element(half.begin(), half.end()), -1);
    selected.write(0x01, 0x00);
    selected.write(0x01, 0x20);  // the selection survived the disable
    half = run(selected, 3000);
    EXPECT_GE(*std::min_element(half.begin(), half.end()), -1);
}

TEST(Opl2, KeyOffReleasesToSilence) {
    chips::Opl2 chip;
    carrierPatch(chip);
    chip.write(0xB0, 0x32);
    EXPECT_GT(peak(run(chip, 2000)), 3000);
    chip.write(0xB0, 0x12);
    run(chip, 2000);  // release rate 15: gone within a few milliseconds
    EXPECT_EQ(peak(run(chip, 2000)), 0);
}

TEST(Opl2, CsmKeysEveryChannelOnAtEachTimer1Overflow) {
    chips::Opl2 chip;
    carrierPatch(chip, 0x08);  // a slower release, so each pulse sounds for a while
    chip.write(0xB0, 0x12);    // pitch set, key off
    chip.write(0x02, 0xF0);    // 16 ticks: an overflow every 64 samples
    chip.write(0x04, 0x01);
    EXPECT_EQ(peak(run(chip, 2000)), 0) << "the timer alone keys nothing";
    chip.write(0x08, 0x80);
    EXPECT_GT(peak(run(chip, 2000)), 1000);
    chip.write(0x04, 0x00);  // timer stopped: the last pulse releases
    run(chip, 30000);
    EXPECT_LE(peak(run(chip, 2000)), 1);
}

TEST(Opl2, DrumBitsKeyOnlyInRhythmMode) {
    chips::Opl2 chip;
    for (uint8_t op : {0x10, 0x13}) {  // channel 6, the bass drum
        chip.write(uint8_t(0x20 + op), 0x21);
        chip.write(uint8_t(0x60 + op), 0xF0);
        chip.write(uint8_t(0x80 + op), 0x0F);
    }
    chip.write(0xC6, 0x01);
    chip.write(0xA6, 0x80);
    chip.write(0xB6, 0x0E);
    chip.write(0xBD, 0x10);  // drum bit without rhythm mode
    EXPECT_EQ(peak(run(chip, 2000)), 0);
    chip.write(0xBD, 0x30);
    EXPECT_GT(peak(run(chip, 2000)), 4000) << "rhythm outputs count twice";
    chip.write(0xBD, 0x10);  // rhythm off: the drum bit no longer keys the channel
    run(chip, 2000);
    EXPECT_LE(peak(run(chip, 2000)), 2);
}

TEST(Opl2, DacDropsLowBitsOfLoudSamples) {
    chips::Opl2 chip;
    carrierPatch(chip);
    chip.write(0xB0, 0x32);
    std::vector<int16_t> out = run(chip, 4000);
    int loud = 0;
    for (int16_t s : out) {
        int m = std::abs(int(s));
        if (m >= 2048) {
            ++loud;
            EXPECT_EQ(s % 8, 0) << s;  // 12 significant bits: three lost
        }
    }
    EXPECT_GT(loud, 1000);
}

// Rendering in blocks of any size gives the very samples that rendering one at a time does:
// every cached step and level is refreshed when its inputs change, through register writes,
// LFO steps, envelope steps, rhythm mode, CSM and stretches of silence.
TEST(Opl2, BlocksOfAnySizeRenderTheSameAsSingleSamples) {
    chips::Opl2 single, blocks;
    uint32_t seed = 99, sizes = 7;
    auto rnd = [](uint32_t& s, uint32_t n) {
        s = s * 1103515245u + 12345u;
        return (s >> 16) % n;
    };
    constexpr uint8_t OperatorRegisterTable[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
    for (chips::Opl2* c : {&single, &blocks}) c->write(0x01, 0x20);
    for (int step = 0; step < 1500; ++step) {
        for (int w = int(rnd(seed, 6)); w > 0; --w) {
            uint32_t kind = rnd(seed, 12);
            uint8_t reg, value = uint8_t(rnd(seed, 256));
            if (kind < 4) reg = uint8_t(OperatorRegisterTable[rnd(seed, 5)] + rnd(seed, 0x16));
            else if (kind < 6) reg = uint8_t(0xA0 + rnd(seed, 9));
            else if (kind < 8) reg = uint8_t(0xB0 + rnd(seed, 9)), value &= rnd(seed, 3) ? 0x1F : 0x3F;
            else if (kind < 9) reg = 0xBD;
            else if (kind < 10) reg = uint8_t(0xC0 + rnd(seed, 9));
            else if (kind < 11) reg = rnd(seed, 2) ? 0x08 : 0x02;
            else reg = 0x04, value &= 0x01;
            for (chips::Opl2* c : {&single, &blocks}) c->write(reg, value);
        }
        if (rnd(seed, 40) == 0)  // everything off and released fast: a stretch of silence
            for (chips::Opl2* c : {&single, &blocks}) {
                c->write(0xBD, 0);
                for (int ch = 0; ch < 9; ++ch) c->write(uint8_t(0xB0 + ch), 0);
                for (int o = 0; o < 0x16; ++o) c->write(uint8_t(0x80 + o), 0x0F);
            }
        int n = 1 + int(rnd(seed, rnd(seed, 8) == 0 ? 20000 : 700));
        std::vector<int16_t> a = run(single, n), b(size_t(n), 0);
        for (int at = 0; at < n;) {
            int k = std::min(n - at, 1 + int(rnd(sizes, 300)));
            blocks.generate(b.data() + at, size_t(k));
            at += k;
        }
        ASSERT_EQ(a, b) << "after step " << step;
    }
}

// A passage of random register writes over every register the chip decodes, with stretches of
// silence, rendered in blocks of random sizes: the hash of every sample, weighted by its position.
uint64_t randomPassageHash(uint32_t seed) {
    chips::Opl2 chip;
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    constexpr uint8_t OperatorRegisterTable[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
    chip.write(0x01, 0x20);
    uint64_t hash = 0, position = 0;
    std::vector<int16_t> out;
    for (int step = 0; step < 3000; ++step) {
        for (int w = int(rnd(6)); w > 0; --w) {
            uint32_t kind = rnd(12);
            uint8_t reg, value = uint8_t(rnd(256));
            if (kind < 4) reg = uint8_t(OperatorRegisterTable[rnd(5)] + rnd(0x16));
            else if (kind < 6) reg = uint8_t(0xA0 + rnd(9));
            else if (kind < 8) reg = uint8_t(0xB0 + rnd(9)), value &= rnd(3) ? 0x1F : 0x3F;
            else if (kind < 9) reg = 0xBD;
            else if (kind < 10) reg = uint8_t(0xC0 + rnd(9));
            else if (kind < 11) reg = rnd(2) ? 0x08 : 0x02;
            else reg = 0x04, value &= 0x01;
            chip.write(reg, value);
        }
        if (rnd(40) == 0) {
            chip.write(0xBD, 0);
            for (int ch = 0; ch < 9; ++ch) chip.write(uint8_t(0xB0 + ch), 0);
            for (int o = 0; o < 0x16; ++o) chip.write(uint8_t(0x80 + o), 0x0F);
        }
        out.resize(1 + rnd(rnd(8) == 0 ? 20000 : 2000));
        chip.generate(out.data(), out.size());
        for (int16_t s : out) hash += uint64_t(uint16_t(s)) * ++position;
    }
    return hash;
}

// Faster ways of rendering must not change a single sample: these are the hashes of passages as
// the chip first rendered them, every voicing, rhythm and CSM path among them.
TEST(Opl2, RandomPassagesRenderAsRecorded) {
    constexpr std::pair<uint32_t, uint64_t> RecordedTable[] = {{1, 0x026b10f69b6f954bull},
                                                               {2, 0x025940b3beda939dull}};
    for (auto [seed, hash] : RecordedTable) EXPECT_EQ(randomPassageHash(seed), hash) << "seed " << seed;
}

}  // namespace
