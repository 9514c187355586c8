// The SBVOC kit against the emulated card: detection, and playing block chains by interrupt.
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/kits/SbVoc.h"
#include "tests/sbvoc/CardRig.h"

namespace sbtest {
namespace {

// An index into machine memory: ChainWriter writes there and dspPlay is given the same number.
constexpr uint32_t kChain = 0x20000;

// Writes a block chain into memory.
struct ChainWriter {
    ChainWriter(uint8_t* memory, uint32_t at) : m(memory), at(at) {}
    // Each block is a type byte, a 24-bit length with the low byte first, then the body. A body of
    // 4098 bytes (0x1002) gets the length bytes 02 10 00. `at` moves past what was written, so
    // chained calls lay blocks end to end.
    ChainWriter& block(uint8_t type, const std::vector<uint8_t>& body) {
        m[at++] = type;
        uint32_t n = uint32_t(body.size());
        m[at++] = uint8_t(n);
        m[at++] = uint8_t(n >> 8);
        m[at++] = uint8_t(n >> 16);
        for (uint8_t b : body) m[at++] = b;
        return *this;
    }
    ChainWriter& block(uint8_t type, std::initializer_list<uint8_t> body) {
        return block(type, std::vector<uint8_t>(body));
    }
    // The terminator is a lone type byte 0 with no length after it.
    ChainWriter& end() {
        m[at++] = 0;
        return *this;
    }
    uint8_t* m;
    uint32_t at;
};

// setIrqHandler hands back the handler it replaces, so the line is emptied to look at it and then
// refilled. No machine time passes in between, so no interrupt is lost to the gap.
bool hasHandler(platform::Machine& machine, int irq) {
    auto h = machine.setIrqHandler(irq, nullptr);
    bool has = bool(h);
    machine.setIrqHandler(irq, std::move(h));
    return has;
}

// CardRig has to be a base: bases are built before members, so `machine` exists when `sb` takes
// it, and it outlives `sb` on the way down.
struct SbVocTest : ::testing::Test, CardRig {
    SbVocTest() : sb(machine) {}
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    void initCard() {
        ASSERT_EQ(sb.dspInit(), 0);
        runs.clear();  // the detection's own short transfer
    }
    // For tests that need only the result: non-zero while a chain plays, 0 when idle.
    int16_t status() {
        int16_t x, rate;
        return sb.dspStatus(x, rate);
    }
    platform::SbVoc sb;
};

// A refused value must not disturb the setting: after the five bad ports, port() still gives
// 0x260, the last one accepted.
TEST_F(SbVocTest, SettingsAcceptOnlyTheCardsJumpers) {
    for (int16_t port : {0x210, 0x230, 0x260}) EXPECT_EQ(sb.dspSetPort(port), 0) << port;
    for (int16_t port : {0x200, 0x270, 0x215, 0x388, -1}) EXPECT_EQ(sb.dspSetPort(port), -1) << port;
    EXPECT_EQ(sb.port(), 0x260);
    for (int16_t irq : {2, 3, 5, 7}) EXPECT_EQ(sb.dspSetIrq(irq), 0) << irq;
    for (int16_t irq : {0, 1, 4, 6, 8, 10, 15, -1}) EXPECT_EQ(sb.dspSetIrq(irq), -1) << irq;
    EXPECT_EQ(sb.irq(), 7);
}

TEST(SbVocInit, ResultsAndTheOldHandlerPutBack) {
    struct Case {
        int16_t kitPort, kitIrq;
        int16_t expected;
    };
    // The card sits at 220h, IRQ 5.
    for (Case c : {Case{0x220, 5, 0}, Case{0x220, 7, 3}, Case{0x230, 5, 2}}) {
        // Port and IRQ in one decimal number: 0x220 is 544, so the first case shows as 54405 and
        // the last as 56005.
        SCOPED_TRACE(c.kitPort * 100 + c.kitIrq);
        CardRig rig(0x220, 5);
        platform::SbVoc sb(rig.machine);
        int foreign = 0;
        rig.machine.setIrqHandler(c.kitIrq, [&] { ++foreign; });
        sb.dspSetPort(c.kitPort);
        sb.dspSetIrq(c.kitIrq);
        Nanos t0 = rig.machine.now();
        EXPECT_EQ(sb.dspInit(), c.expected);
        EXPECT_LT(rig.machine.now() - t0, 5 * kMillisecond);  // every wait is bounded
        // A count of exactly 1 also shows that no interrupt raised during detection reached the
        // old handler.
        rig.machine.raiseIrq(c.kitIrq);
        EXPECT_EQ(foreign, 1);  // the old handler is back on the line
        EXPECT_EQ(rig.card.speakerOn(), c.expected == 0);
    }
}

// Six runs come out: 1 to 10, 11 to 15, 21 and 22 twice, 31 and 32, then 41 to 43. The time
// constant 0x9C is 156, and 256 - 156 gives 100 us a sample. Block 8 holds 16 bits: 65536 - 0xCE00
// = 12800, over 256 gives 50 us. Block 9 states its rate outright: 0x1F40 is 8000 Hz, or 125 us.
TEST_F(SbVocTest, ChainPlaysEveryKindOfBlock) {
    initCard();
    ChainWriter(machine.memory(), kChain)
        .block(5, {'h', 'i', 0})                             // text
        .block(1, {0x9C, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})  // 10 kHz
        .block(4, {7, 0})                                    // marker 7
        .block(3, {49, 0, 0x9C})                             // 50 samples of silence
        .block(2, {11, 12, 13, 14, 15})                      // continuation
        .block(6, {1, 0})                                    // twice
        .block(2, {21, 22})
        .block(7, {})
        .block(0x42, {0xDE, 0xAD, 0xBE, 0xEF, 0x01})  // unknown: skipped
        .block(1, {0x9C, 1, 0x55, 0x66})              // packed: skipped
        .block(8, {0x00, 0xCE, 0, 0})                 // 20 kHz for the next block
        .block(1, {0x00, 0, 31, 32})
        .block(9, {0x40, 0x1F, 0, 0, 8, 1, 0, 0, 0, 0, 0, 0, 41, 42, 43})  // 8000 Hz
        .end();
    Nanos t0 = machine.now();
    // dspPlay returns with the voice still sounding; the rest of the chain is played while the
    // machine advances.
    ASSERT_EQ(sb.dspPlay(kChain), 0);
    EXPECT_NE(status(), 0);
    machine.advance(1000 * kMillisecond);

    EXPECT_EQ(played(), (std::vector<uint8_t>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                              13, 14, 15, 21, 22, 21, 22, 31, 32, 41, 42, 43}));
    ASSERT_EQ(runs.size(), 6u);
    // The text block ahead of the first sound costs no machine time.
    EXPECT_EQ(runs[0].start, t0);
    EXPECT_EQ(runs[1].start, t0 + (10 + 50) * 100 * kMicrosecond);  // after the silence
    EXPECT_EQ(runs[4].period, 50 * kMicrosecond);
    EXPECT_EQ(runs[5].period, 125 * kMicrosecond);
    int16_t x, rate;
    EXPECT_EQ(sb.dspStatus(x, rate), 0);
    // The marker's value stays readable after the chain has ended.
    EXPECT_EQ(x, 7);
    EXPECT_FALSE(hasHandler(machine, 7));
    EXPECT_FALSE(dma.ready(1));
}

// The count 0xFFFF means without end. One pass lasts 10 ms, so with no gaps between passes the
// hundredth starts at 990 ms, within the second advanced.
TEST_F(SbVocTest, EndlessRepeatPlaysUntilStopped) {
    initCard();
    std::vector<uint8_t> tenMillis = {0x9C, 0};  // 100 samples at 10 kHz
    tenMillis.resize(2 + 100, 0x90);
    ChainWriter(machine.memory(), kChain).block(6, {0xFF, 0xFF}).block(1, tenMillis).block(7, {}).end();

    ASSERT_EQ(sb.dspPlay(kChain), 0);
    machine.advance(1000 * kMillisecond);
    EXPECT_GE(runs.size(), 100u);
    EXPECT_NE(status(), 0);

    sb.dspStop();
    size_t runsAtStop = runs.size();
    machine.advance(1000 * kMillisecond);
    EXPECT_EQ(runs.size(), runsAtStop);
    EXPECT_EQ(status(), 0);
    EXPECT_FALSE(card.speakerOn());
    EXPECT_FALSE(dma.ready(1));
    EXPECT_FALSE(hasHandler(machine, 7));
}

// With no samples there is no interrupt to wait for, so dspPlay itself must find the end and leave
// the kit idle; status is read without advancing the machine. The endless loop around nothing
// would otherwise never return.
TEST_F(SbVocTest, ChainsThatPlayNothingEndAtOnce) {
    initCard();
    struct Case {
        const char* what;
        uint32_t at;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : {
             Case{"a loop over nothing", kChain, {6, 2, 0, 0, 0xFF, 0xFF, 7, 0, 0, 0, 0}},
             Case{"a type byte at the top of memory", platform::Machine::kMemorySize - 1, {1}},
             Case{"a sound block without samples", kChain, {1, 2, 0, 0, 0x9C, 0, 0}},
         }) {
        SCOPED_TRACE(c.what);
        // Raw bytes, because ChainWriter always writes a length, which would run past memory in
        // the second case.
        std::copy(c.bytes.begin(), c.bytes.end(), machine.memory() + c.at);
        EXPECT_EQ(sb.dspPlay(c.at), 0);
        EXPECT_EQ(status(), 0);
        EXPECT_FALSE(hasHandler(machine, 7));
    }
    EXPECT_TRUE(runs.empty());
}

// After an extended block the sound block's own time constant and pack byte are placeholders:
// the extended block's settings decide whether and how fast it plays.
TEST_F(SbVocTest, ExtendedBlockSettingsOverrideTheSoundBlocksOwn) {
    struct Case {
        const char* what;
        std::vector<uint8_t> extended, sound;
        std::vector<uint8_t> played;
        Nanos period;
    };
    // The placeholders would show if they were used: 0xFF means 1 us a sample and 0x00 means 256
    // us, against the 50 us expected. Mono and stereo expect the same period for 0xCE00, so it is
    // the time per byte, not per stereo pair.
    for (const Case& c : {
             Case{"mono, placeholder pack 4",
                  {0x00, 0xCE, 0, 0},
                  {0xFF, 4, 31, 32},
                  {31, 32},
                  50 * kMicrosecond},
             Case{"stereo, placeholder pack 1",
                  {0x00, 0xCE, 0, 1},
                  {0x00, 1, 33, 34},
                  {33, 34},
                  50 * kMicrosecond},
             Case{"packed extended, plain sound block", {0x00, 0xCE, 1, 0}, {0x9C, 0, 35, 36}, {}, 0},
         }) {
        SCOPED_TRACE(c.what);
        // Clears the runs of the case before, so that runs[0] belongs to this one.
        initCard();
        ChainWriter(machine.memory(), kChain).block(8, c.extended).block(1, c.sound).end();
        EXPECT_EQ(sb.dspPlay(kChain), 0);
        machine.advance(100 * kMillisecond);
        EXPECT_EQ(played(), c.played);
        if (!c.played.empty()) {
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].period, c.period);
        }
        EXPECT_EQ(status(), 0);
    }
}

TEST_F(SbVocTest, BlockRunningOffTheEndOfMemoryPlaysWhatThereIs) {
    initCard();
    uint32_t at = platform::Machine::kMemorySize - 10;
    // Claims 1000 bytes; only 4 samples remain in memory after its time constant and pack.
    std::vector<uint8_t> bytes = {1, 0xE8, 0x03, 0, 0x9C, 0, 1, 2, 3, 4};
    // The ten bytes end exactly at the top of memory, leaving no terminator; the cut block has to
    // count as the end of the chain.
    std::copy(bytes.begin(), bytes.end(), machine.memory() + at);
    ASSERT_EQ(sb.dspPlay(at), 0);
    machine.advance(100 * kMillisecond);
    EXPECT_EQ(played(), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(status(), 0);
}

// 4096 samples at 100 us last 409.6 ms, so after 100 ms the voice is still in full flow when
// dspInit is called.
TEST_F(SbVocTest, InitDuringPlaybackLeavesTheKitIdle) {
    initCard();
    std::vector<uint8_t> sound = {0x9C, 0};
    sound.resize(2 + 4096, 0x90);  // 0.4 s
    ChainWriter(machine.memory(), kChain).block(1, sound).end();
    ASSERT_EQ(sb.dspPlay(kChain), 0);
    machine.advance(100 * kMillisecond);
    ASSERT_EQ(sb.dspInit(), 0);  // the reset cuts the voice
    EXPECT_EQ(status(), 0);
    EXPECT_FALSE(hasHandler(machine, 7));
    EXPECT_EQ(sb.dspPlay(kChain), 0);  // and a new one can start
    EXPECT_NE(status(), 0);
}

}  // namespace
}  // namespace sbtest
