// fmaccess: voices and instruments, checked against what the chip was sent.
#include <gtest/gtest.h>

#include "FmRig.h"
#include "fmaccess/FmAccess.h"

namespace fmtest {
namespace {

using fmaccess::FmAccess;

// Operator register offsets of the melodic channels: modulator; the carrier is 3 higher.
constexpr uint8_t OperatorOffsetTable[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// Drives FmAccess through notes, volumes, bends and instrument loads, and checks the result mostly
// in the registers the chip was sent. Calls go from fm through the kit and the machine's ports to
// the tap, which records each data write before passing it on. SetUp must succeed first: it finds
// the chip and leaves melodic mode with the built-in instrument, the state that every fixture test
// starts from. Tests that look for an absence of writes copy the tap's registers or clear its log
// just before the calls in question.
class FmAccessTest : public ::testing::Test, protected FmRig {
protected:
    void SetUp() override { ASSERT_EQ(fm.fmInit(0), 0); }
    // The low six bits are an attenuation, so 0 is loudest and 63 quietest. The two bits above
    // them are key scaling and are masked off.
    int level(int reg) const { return tap.regs[size_t(reg)] & 0x3F; }
    int modulatorLevel(int ch) const { return level(0x40 + OperatorOffsetTable[ch]); }
    int carrierLevel(int ch) const { return level(0x43 + OperatorOffsetTable[ch]); }
    // Bits of BDh: 10h bass drum, 08h snare, 04h tom-tom, 02h cymbal, 01h hi-hat.
    bool drumKeyed(uint8_t bit) const { return tap.regs[0xBD] & bit; }

    // Built after the FmRig base, so the kit it refers to already exists.
    FmAccess fm{kit};
};

TEST_F(FmAccessTest, InitLeavesMelodicModeSilentWithTheBuiltInInstrument) {
    // The limit is the highest voice number, not a count: melodic voices run from 0 to 8.
    EXPECT_EQ(fm.voiceLimit(), 8);
    EXPECT_FALSE(fm.percussion());
    EXPECT_EQ(fm.bendRange(), 1);
    EXPECT_EQ(tap.regs[0x01], 0x20) << "wave select enabled";
    EXPECT_EQ(tap.regs[0xBD], 0x00);
    EXPECT_EQ(tap.regs[0x08], 0x00);
    for (int v = 0; v <= 8; ++v) {
        // A placeholder held until the first note. It lies far above the top note, 95, so a pitch
        // made from it is clamped.
        EXPECT_EQ(fm.voiceNote(v), 1977);
        EXPECT_EQ(fm.voiceBend(v), 8192);
        EXPECT_FALSE(keyed(v));
        EXPECT_EQ(fm.voiceAdditive(v), 0) << "the melodic instrument is frequency-modulated";
    }
    // The instrument as programmed: KSL 1, MULT 1, FB 3, AR 15, SL 5, DR 1, RR 3 on the modulator.
    EXPECT_EQ(tap.regs[0x20], 0x01);
    EXPECT_EQ(tap.regs[0x23], 0x11);  // carrier: KSR, MULT 1
    EXPECT_EQ(tap.regs[0x60], 0xF1);
    EXPECT_EQ(tap.regs[0x83], 0x74);
    // Feedback 3 sits one bit up, giving 06h; the clear low bit selects frequency modulation.
    EXPECT_EQ(tap.regs[0xC0], 0x06);
    EXPECT_EQ(tap.regs[0x40], 0x40 | 15) << "levels are the record's until a volume is set";
}

// Stands outside the fixture, whose SetUp would fail without a chip. A note of 0 instead of the
// placeholder 1977 shows that initialisation stopped at the failed detection.
TEST(FmAccessDetection, NoChipGivesMinusOneAndLeavesTheVoicesAlone) {
    platform::VirtualClock clock;
    platform::Machine machine{clock};
    platform::FmMusic kit{machine};
    FmAccess fm{kit};
    EXPECT_EQ(fm.fmInit(0), -1);
    EXPECT_EQ(fm.voiceNote(0), 0) << "fmInitVoices did not run";
}

TEST_F(FmAccessTest, NoteNumbersAreHeldInTheKitsRange) {
    // The kit's notes lie 12 below the caller's and are held to 0 to 95: 5 becomes -7 and then 0,
    // 120 becomes 108 and then 95, 69 becomes 57.
    fm.fmNoteOn(0, 5);
    EXPECT_EQ(fm.voiceNote(0), 0);
    EXPECT_EQ(fnum(0), 345);  // C0, 16.352 Hz
    EXPECT_EQ(block(0), 0);
    EXPECT_TRUE(keyed(0));
    fm.fmNoteOn(1, 120);
    EXPECT_EQ(fm.voiceNote(1), 95);
    EXPECT_EQ(fnum(1), 651);  // B7
    EXPECT_EQ(block(1), 7);
    fm.fmNoteOn(2, 69);
    EXPECT_EQ(fnum(2), 580);  // A4
    EXPECT_EQ(block(2), 4);
    fm.fmNoteOn(2, 0);  // note 0 is ignored
    EXPECT_EQ(fm.voiceNote(2), 57);
}

TEST_F(FmAccessTest, ANewNoteOnAKeyedVoiceIsNotReKeyed) {
    fm.fmNoteOn(3, 60);
    // Drops the first note's writes, so the loop sees those of the second note alone.
    tap.log.clear();
    fm.fmNoteOn(3, 64);
    for (auto [reg, value] : tap.log) {
        if (reg == 0xB3) {
            EXPECT_TRUE(value & 0x20) << "the key never dropped";
        }
    }
    fm.fmNoteOff(3);
    EXPECT_FALSE(keyed(3));
    // A released voice holds note 0, not the placeholder it had after initialisation.
    EXPECT_EQ(fm.voiceNote(3), 0);
}

TEST_F(FmAccessTest, PercussionModeLoadsTheDrumsAndBack) {
    fm.fmSetPercussion(1);
    EXPECT_EQ(fm.voiceLimit(), 10);
    EXPECT_EQ(tap.regs[0xBD], 0x20) << "rhythm on, no drum keyed";
    EXPECT_EQ(fm.voiceNote(8), 24);
    // The snare is kept seven semitones above the tom-tom: 24 + 7 = 31.
    EXPECT_EQ(fm.voiceNote(7), 31);
    EXPECT_EQ(fm.instrument(6).bytes[3], 10) << "bass drum attack";
    EXPECT_EQ(tap.regs[0x34], 0x0C) << "snare: MULT 12 on channel 7's carrier";
    EXPECT_EQ(tap.regs[0x32], 0x04) << "tom-tom: MULT 4 on channel 8's modulator";
    fm.fmSetPercussion(0);
    EXPECT_EQ(tap.regs[0xBD], 0x00);
    EXPECT_EQ(fm.voiceLimit(), 8);
    // Going back to melodic mode also resets the notes, so the tom-tom's 24 does not stay on voice
    // 8.
    EXPECT_EQ(fm.voiceNote(8), 1977);
}

// A record whose two operators differ in every field that has a register of its own.
fmaccess::InstrumentRecord markedInstrument() {
    // Bytes 0 to 12 describe the first operator, 13 to 25 the second, and 26 and 27 are their
    // waves. Feedback is 5 in both halves because it belongs to the channel, not to an operator.
    fmaccess::InstrumentRecord r;
    //            KSL MUL  FB  AR  SL  EG  DR  RR  TL  AM VIB KSR CON
    const uint8_t first[13] = {1, 3, 5, 9, 2, 1, 4, 6, 20, 1, 0, 1, 0};
    const uint8_t second[13] = {2, 5, 5, 6, 7, 0, 3, 8, 33, 0, 1, 0, 0};
    for (int i = 0; i < 13; ++i) r.bytes[size_t(i)] = first[i], r.bytes[size_t(13 + i)] = second[i];
    r.bytes[26] = 1, r.bytes[27] = 2;
    return r;
}

// The registers one operator was sent: 20h (AM VIB EG KSR MULT), 40h (KSL TL), 60h (AR DR),
// 80h (SL RR), E0h (wave), as the record's fields make them.
std::array<uint8_t, 5> operatorRegisters(const uint8_t* f, uint8_t wave) {
    // For the first operator this gives B3h, 54h, 94h, 26h and wave 1. The first is 80h for AM,
    // 20h for EG, 10h for KSR and 3 for MULT.
    return {uint8_t(f[9] << 7 | f[10] << 6 | f[5] << 5 | f[11] << 4 | f[1]), uint8_t(f[0] << 6 | f[8]),
            uint8_t(f[3] << 4 | f[6]), uint8_t(f[4] << 4 | f[7]), wave};
}

TEST_F(FmAccessTest, EachVoicesInstrumentLandsOnItsChannelsOperators) {
    const auto record = markedInstrument();
    const auto modulator = operatorRegisters(record.bytes.data(), 1);
    const auto carrier = operatorRegisters(record.bytes.data() + 13, 2);
    auto sent = [&](uint8_t slot) {
        std::array<uint8_t, 5> r{};
        const uint8_t bases[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
        for (int i = 0; i < 5; ++i) r[size_t(i)] = tap.regs[size_t(bases[i] + slot)];
        return r;
    };
    struct Target {
        bool percussion;
        int voice;
        int modulatorSlot, carrierSlot;
    };  // -1: not that operator
    const Target kTargets[] = {
        {false, 0, 0x00, 0x03}, {false, 1, 0x01, 0x04}, {false, 2, 0x02, 0x05}, {false, 3, 0x08, 0x0B},
        {false, 4, 0x09, 0x0C}, {false, 5, 0x0A, 0x0D}, {false, 6, 0x10, 0x13}, {false, 7, 0x11, 0x14},
        {false, 8, 0x12, 0x15}, {true, 6, 0x10, 0x13},  // bass drum: both operators of channel 6
        {true, 7, 0x14, -1},                            // snare: channel 7's carrier
        {true, 8, 0x12, -1},                            // tom-tom: channel 8's modulator
        {true, 9, 0x15, -1},                            // cymbal: channel 8's carrier
        {true, 10, 0x11, -1},                           // hi-hat: channel 7's modulator
    };
    for (const Target& t : kTargets) {
        SCOPED_TRACE((t.percussion ? "percussion voice " : "melodic voice ") + std::to_string(t.voice));
        ASSERT_EQ(fm.fmInit(0), 0);
        fm.fmSetPercussion(t.percussion);
        const auto before = tap.regs;
        fm.fmLoadInstrument(int16_t(t.voice), record.bytes.data());
        EXPECT_EQ(sent(uint8_t(t.modulatorSlot)), modulator);
        if (t.carrierSlot >= 0) {
            EXPECT_EQ(sent(uint8_t(t.carrierSlot)), carrier);
        }
        // Nothing else of any operator changed.
        for (int reg = 0x20; reg <= 0xF5; ++reg) {
            const int slot = reg & 0x1F, group = reg & 0xE0;
            if (group == 0xA0 || group == 0xC0) continue;
            if (slot == t.modulatorSlot || slot == t.carrierSlot) continue;
            EXPECT_EQ(tap.regs[size_t(reg)], before[size_t(reg)]) << std::hex << reg;
        }
    }
}

TEST_F(FmAccessTest, TheBassDrumIsTunedOnChannelSixAndKeyedAsADrum) {
    fm.fmSetPercussion(1);
    fm.fmNoteOn(6, 48);  // kit note 36: 130.8 Hz
    EXPECT_EQ(fnum(6), 690);
    EXPECT_EQ(block(6), 2);
    EXPECT_TRUE(drumKeyed(0x10));
    EXPECT_FALSE(keyed(6)) << "a drum sounds by its rhythm bit, not the channel's key";
    fm.fmNoteOn(6, 60);  // an octave up
    // An octave doubles the frequency, which the block takes up by going from 2 to 3 while the
    // F-number stays.
    EXPECT_EQ(fnum(6), 690);
    EXPECT_EQ(block(6), 3);
    fm.fmNoteOff(6);
    EXPECT_FALSE(drumKeyed(0x10));
}

TEST_F(FmAccessTest, TomTomAlsoTunesAndKeysTheSnareAFifthUp) {
    fm.fmSetPercussion(1);
    fm.fmNoteOn(8, 48);  // kit note 36
    EXPECT_EQ(fm.voiceNote(8), 36);
    EXPECT_EQ(fm.voiceNote(7), 43);
    EXPECT_EQ(fnum(8), 690);  // 130.8 Hz
    EXPECT_EQ(block(8), 2);
    // Seven semitones up moves to the next block, since in block 2 this pitch would need 1034,
    // above the 10-bit limit of 1023.
    EXPECT_EQ(fnum(7), 517);  // 196.0 Hz
    EXPECT_EQ(block(7), 3);
    EXPECT_TRUE(drumKeyed(0x04));
    EXPECT_TRUE(drumKeyed(0x08));
    EXPECT_FALSE(keyed(7));
    EXPECT_FALSE(keyed(8));
    fm.fmNoteOff(8);
    EXPECT_FALSE(drumKeyed(0x04));
    EXPECT_TRUE(drumKeyed(0x08)) << "the snare stays keyed";
    fm.fmNoteOn(10, 42);  // hi-hat: a key, no pitch
    EXPECT_TRUE(drumKeyed(0x01));
}

TEST_F(FmAccessTest, PitchBendOnSingleOperatorDrumsChangesNothing) {
    fm.fmSetPercussion(1);
    fm.fmNoteOn(8, 48);
    // Copied after the note, so that the comparison covers the bends alone.
    std::array<uint8_t, 256> before = tap.regs;
    for (int16_t v = 7; v <= 10; ++v) fm.fmPitchBend(v, 0);
    EXPECT_EQ(tap.regs, before);
    EXPECT_EQ(fm.voiceBend(8), 8192);
    fm.fmPitchBend(6, 0);  // the bass drum bends
    EXPECT_EQ(fm.voiceBend(6), 0);
    EXPECT_NE(tap.regs, before);
}

TEST_F(FmAccessTest, BendBeforeTheFirstNoteUsesThePlaceholderAtTheTopOfTheRange) {
    fm.fmPitchBend(4, 12000);
    // The placeholder is clamped to the highest pitch, so this bend above the centre, 8192, cannot
    // raise it further. The bend sets the pitch without keying the voice.
    EXPECT_EQ(fnum(4), 687);
    EXPECT_EQ(block(4), 7);
    EXPECT_FALSE(keyed(4));
    fm.fmNoteOn(4, 69);
    fm.fmSetBendRange(2);
    // With a range of 2, the top bend value raises A4 by two semitones to B4: F-number 580 becomes
    // 651 in the same block.
    fm.fmPitchBend(4, 16383);  // a whole tone up from A4
    EXPECT_EQ(fnum(4), 651);
    EXPECT_EQ(block(4), 4);
    EXPECT_TRUE(keyed(4));
}

TEST_F(FmAccessTest, VolumeScalesTheLevels) {
    // Levels as the chip gets them, worked out by hand: attenuation 63 - (volume * (63 - own)
    // + 64) / 128. The volumes 100, 90 and 1 round apart from a division by 127 (14 against 13,
    // 21 against 20, 63 against 62) and 127 from a division without the half added (0 against 1).
    struct Case {
        int16_t modulator, carrier, connection, volume;
        int modulatorLevel, carrierLevel;
    };
    const Case cases[] = {
        {15, 0, 1, 127, 15, 0},  // the built-in melodic instrument, frequency-modulated
        {15, 0, 1, 0, 63, 63},   {15, 0, 1, 100, 25, 14}, {15, 0, 1, 1, 63, 63},
        {10, 20, 0, 64, 10, 41},  // both operators sound: the modulator keeps its own level
        {10, 3, 0, 90, 10, 21},  {10, 0, 0, 1, 10, 63},
    };
    for (const Case& c : cases) {
        fmaccess::InstrumentRecord r = fm.instrument(1);
        r.bytes[8] = uint8_t(c.modulator);
        r.bytes[21] = uint8_t(c.carrier);
        r.bytes[12] = uint8_t(c.connection);
        fm.fmLoadInstrument(1, r.bytes.data());
        fm.fmSetVolume(1, c.volume);
        EXPECT_EQ(fm.voiceAdditive(1), c.connection == 0);
        EXPECT_EQ(tap.regs[0xC1] & 1, c.connection == 0);
        EXPECT_EQ(modulatorLevel(1), c.modulatorLevel) << "volume " << c.volume;
        EXPECT_EQ(carrierLevel(1), c.carrierLevel) << "volume " << c.volume;
    }
    fm.fmSetVolume(1, -1);  // the last volume again
    EXPECT_EQ(fm.voiceVolume(1), 1);
    EXPECT_EQ(carrierLevel(1), 63);

    // A single-operator drum scales its one operator.
    fm.fmSetPercussion(1);
    for (auto [volume, level] : {std::pair{64, 31}, {100, 14}, {1, 63}}) {
        fm.fmSetVolume(9, int16_t(volume));  // cymbal: channel 8's carrier
        EXPECT_EQ(this->level(0x55), level) << "volume " << volume;
    }
    EXPECT_EQ(level(0x52), 0) << "the tom-tom beside it is untouched";
}

TEST_F(FmAccessTest, BendRangeIsHeldToOneToTwelve) {
    const std::pair<int16_t, int16_t> cases[] = {{0, 1}, {-4, 1}, {1, 1}, {5, 5}, {12, 12}, {13, 12}};
    for (auto [given, taken] : cases) {
        fm.fmSetBendRange(given);
        EXPECT_EQ(fm.bendRange(), taken) << given;
    }
}

TEST_F(FmAccessTest, ASingleOperatorDrumTakesOnlyItsOperatorsBytes) {
    fm.fmSetPercussion(1);
    // Has to be a copy, because the load changes the stored record and the bytes left alone are
    // compared with their old values.
    fmaccess::InstrumentRecord before = fm.instrument(9);
    std::array<uint8_t, 28> record;
    record.fill(0x05);
    fm.fmLoadInstrument(9, record.data());
    const auto& now = fm.instrument(9).bytes;
    for (int i = 0; i < 28; ++i) {
        // The first operator's 13 bytes and its wave, byte 26, are taken. Bytes 13 to 25 and 27
        // keep what the drum had.
        bool taken = i <= 12 || i == 26;
        EXPECT_EQ(now[size_t(i)], taken ? 0x05 : before.bytes[size_t(i)]) << "byte " << i;
    }
    EXPECT_EQ(tap.regs[0x35] & 0x0F, 5) << "cymbal MULT";
    EXPECT_EQ(tap.regs[0x32] & 0x0F, 4) << "tom-tom untouched";
}

TEST_F(FmAccessTest, VoicesOutsideZeroToTenDoNothing) {
    std::array<uint8_t, 28> record{};
    std::array<uint8_t, 256> before = tap.regs;
    // Covers both sides of the range: one below 0, the first above 10 and one far beyond.
    for (int16_t v : {-1, 11, 200}) {
        fm.fmNoteOn(v, 60);
        fm.fmNoteOff(v);
        fm.fmSetVolume(v, 100);
        fm.fmPitchBend(v, 0);
        fm.fmLoadInstrument(v, record.data());
        fm.fmApplyInstrument(v);
    }
    // Voice 0 is valid here, so this checks the null record by itself: it must be ignored, not
    // read.
    fm.fmLoadInstrument(0, nullptr);
    EXPECT_EQ(tap.regs, before);
}

}  // namespace
}  // namespace fmtest
