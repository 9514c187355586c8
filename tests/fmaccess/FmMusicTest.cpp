// FMMUSIC: the register image, which bits each setter writes, the voice map, the detection.
#include <gtest/gtest.h>

#include "FmRig.h"

namespace fmtest {
namespace {

using platform::FmMusic;

class FmMusicTest : public ::testing::Test, protected FmRig {
protected:
    void SetUp() override { ASSERT_EQ(kit.oplReset(), 0); }
    // The kit's image and what the chip received agree everywhere.
    void expectImageMatchesChip() {
        for (int r = 0; r < 256; ++r) EXPECT_EQ(kit.reg(uint8_t(r)), tap.regs[size_t(r)]) << std::hex << r;
    }
};

TEST_F(FmMusicTest, ResetFindsTheChipClearsTheRegistersAndLetsTimePass) {
    kit.oplSetMult(2, 0x0707);
    kit.oplSetWave(8, 0x0303);  // F2h and F5h
    platform::Nanos before = clock.now();
    EXPECT_EQ(kit.oplReset(), 0);
    EXPECT_GE(clock.now() - before, 80'500);  // the detection waited on machine time
    for (int r = 0x20; r <= 0xF4; ++r) EXPECT_EQ(kit.reg(uint8_t(r)), 0) << std::hex << r;
    EXPECT_EQ(kit.reg(0xF5), 0x03) << "the cleared range ends at F4h";
    EXPECT_EQ(machine.in(0x388), 0x06) << "the detection leaves the flags reset";
    expectImageMatchesChip();
}

TEST(FmMusicDetection, NothingAtThePortFails) {
    platform::VirtualClock clock;
    platform::Machine machine{clock};
    FmMusic kit{machine};
    EXPECT_EQ(kit.oplReset(), -1);
}

TEST_F(FmMusicTest, ResetOnAnotherPortFails) {
    kit.oplSetPort(0x220);
    EXPECT_EQ(kit.oplReset(), -1);
    kit.oplSetPort(0x388);
    EXPECT_EQ(kit.oplReset(), 0);
}

// Each operator setter writes its own field of both operators and leaves the rest alone.
TEST_F(FmMusicTest, SettersWriteOnlyTheirBits) {
    struct Setter {
        void (FmMusic::*set)(int16_t, uint16_t);
        uint8_t base, mask;
        const char* name;
    };
    const Setter setters[] = {
        {&FmMusic::oplSetAm, 0x20, 0x80, "am"},           {&FmMusic::oplSetVib, 0x20, 0x40, "vib"},
        {&FmMusic::oplSetEg, 0x20, 0x20, "eg"},           {&FmMusic::oplSetKsr, 0x20, 0x10, "ksr"},
        {&FmMusic::oplSetMult, 0x20, 0x0F, "mult"},       {&FmMusic::oplSetKsl, 0x40, 0xC0, "ksl"},
        {&FmMusic::oplSetLevel, 0x40, 0x3F, "level"},     {&FmMusic::oplSetAttack, 0x60, 0xF0, "attack"},
        {&FmMusic::oplSetDecay, 0x60, 0x0F, "decay"},     {&FmMusic::oplSetSustain, 0x80, 0xF0, "sustain"},
        {&FmMusic::oplSetRelease, 0x80, 0x0F, "release"}, {&FmMusic::oplSetWave, 0xE0, 0x03, "wave"},
    };
    constexpr int16_t voice = 4;  // operators 09h and 0Ch
    const uint8_t offsets[2] = {0x09, 0x0C};
    for (const Setter& s : setters) {
        for (const Setter& all : setters) (kit.*all.set)(voice, 0x7F7F);  // every field all ones
        (kit.*s.set)(voice, 0x0000);
        for (uint8_t off : offsets) {
            uint8_t full = s.base == 0xE0 ? 0x03 : 0xFF;
            EXPECT_EQ(kit.reg(uint8_t(s.base + off)), full & ~s.mask) << s.name;
        }
        // The low byte goes to the modulator, the high byte to the carrier.
        (kit.*s.set)(voice, 0x0001);
        EXPECT_EQ(kit.reg(uint8_t(s.base + 0x09)) & s.mask, (s.mask & -s.mask)) << s.name;
        EXPECT_EQ(kit.reg(uint8_t(s.base + 0x0C)) & s.mask, 0) << s.name;
    }
    kit.oplSetFeedback(4, 7);
    kit.oplSetConnection(4, 0);
    EXPECT_EQ(kit.reg(0xC4), 0x0E);
    kit.oplSetConnection(4, 1);
    kit.oplSetFeedback(4, 2);
    EXPECT_EQ(kit.reg(0xC4), 0x05);
    expectImageMatchesChip();
}

TEST_F(FmMusicTest, ByteWithBit7IsSkippedExceptByTheWaveSetter) {
    kit.oplSetLevel(1, 0x1122);
    kit.oplSetLevel(1, 0x2A80);  // modulator skipped
    EXPECT_EQ(kit.reg(0x41), 0x22);
    EXPECT_EQ(kit.reg(0x44), 0x2A);
    kit.oplSetLevel(1, 0x8015);  // carrier skipped
    EXPECT_EQ(kit.reg(0x41), 0x15);
    EXPECT_EQ(kit.reg(0x44), 0x2A);
    kit.oplSetWave(1, 0x8381);
    EXPECT_EQ(kit.reg(0xE1), 0x01);
    EXPECT_EQ(kit.reg(0xE4), 0x03);
}

TEST_F(FmMusicTest, RhythmVoicesAreSingleOperatorsWithTheirOwnKeys) {
    struct Drum {
        int16_t voice;
        uint8_t offset, keyBit;
    };
    const Drum drums[] = {{7, 0x14, 0x08}, {8, 0x12, 0x04}, {9, 0x15, 0x02}, {10, 0x11, 0x01}};
    kit.oplSetRhythm(1);
    for (const Drum& d : drums) {
        std::array<uint8_t, 256> before = tap.regs;
        kit.oplSetMult(d.voice, 0x0905);  // the high byte has no operator to go to
        for (int r = 0x20; r <= 0x35; ++r)
            EXPECT_EQ(tap.regs[size_t(r)], r == 0x20 + d.offset ? 0x05 : before[size_t(r)])
                << "voice " << d.voice << " register " << std::hex << r;
        kit.oplKey(d.voice, 1);
        EXPECT_EQ(kit.reg(0xBD), 0x20 | d.keyBit);
        kit.oplKey(d.voice, 0);
        EXPECT_EQ(kit.reg(0xBD), 0x20);
    }
    kit.oplSetMult(6, 0x0302);  // the bass drum keeps both operators of channel 6
    EXPECT_EQ(kit.reg(0x30) & 0x0F, 2);
    EXPECT_EQ(kit.reg(0x33) & 0x0F, 3);
    kit.oplKey(6, 1);
    EXPECT_EQ(kit.reg(0xBD), 0x30);
    EXPECT_FALSE(keyed(6));
    expectImageMatchesChip();
}

TEST_F(FmMusicTest, RhythmOnKeysChannels6To8OffAndMelodicModeHasNoVoices9And10) {
    for (int16_t v = 5; v <= 8; ++v) kit.oplKey(v, 1);
    std::array<uint8_t, 256> before = tap.regs;
    kit.oplSetMult(9, 0x0101);
    kit.oplKey(10, 1);
    EXPECT_EQ(tap.regs, before);
    kit.oplSetRhythm(1);
    EXPECT_TRUE(keyed(5));
    for (int ch = 6; ch <= 8; ++ch) EXPECT_FALSE(keyed(ch)) << ch;
    EXPECT_EQ(kit.reg(0xBD), 0x20);
    kit.oplSetRhythm(0);
    EXPECT_EQ(kit.reg(0xBD), 0x00);
}

TEST_F(FmMusicTest, PitchFromNoteBendAndRange) {
    struct Case {
        int16_t note, bend, range;
        int fnum, block;
    };
    const Case cases[] = {
        {57, 8192, 1, 580, 4},    // A4, 440 Hz
        {0, 8192, 1, 345, 0},     // C0, 16.352 Hz
        {31, 8192, 1, 517, 2},    // 98 Hz: block 1 would need F-number 1034
        {57, 16383, 2, 651, 4},   // bent up a whole tone: B4
        {57, 0, 12, 580, 3},      // bent down an octave: A3
        {0, 0, 12, 345, 0},       // below the range: held at C0
        {95, 8192, 1, 651, 7},    // B7, the top note
        {1977, 8192, 1, 687, 7},  // the placeholder note: s clamps to 1535, 4171 Hz
    };
    for (const Case& c : cases) {
        kit.oplSetPitch(3, c.note, 2, c.bend, c.range);
        EXPECT_EQ(fnum(3), c.fnum) << c.note << " bend " << c.bend;
        EXPECT_EQ(block(3), c.block) << c.note << " bend " << c.bend;
    }
}

TEST_F(FmMusicTest, PitchKeysOffFirstOrOnAfterOrLeavesTheKey) {
    kit.oplSetPitch(2, 57, 1, 8192, 1);
    EXPECT_TRUE(keyed(2));
    EXPECT_EQ(tap.log.back(), std::make_pair(uint8_t(0xB2), uint8_t(0x20 | 4 << 2 | 2)));
    kit.oplSetPitch(2, 45, 2, 8192, 1);
    EXPECT_TRUE(keyed(2)) << "unchanged";
    tap.log.clear();
    kit.oplSetPitch(2, 33, 0, 8192, 1);
    EXPECT_FALSE(keyed(2));
    ASSERT_GE(tap.log.size(), 3u);
    EXPECT_EQ(tap.log.front().first, 0xB2) << "the key goes off before the new pitch";
    EXPECT_FALSE(tap.log.front().second & 0x20);
    kit.oplSetPitch(2, 33, 2, 8192, 1);
    EXPECT_FALSE(keyed(2)) << "unchanged";
    kit.oplSetPitch(9, 33, 1, 8192, 1);  // pitch exists for channels 0-8 only
    EXPECT_FALSE(keyed(8));
}

}  // namespace
}  // namespace fmtest
