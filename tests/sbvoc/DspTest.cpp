// The DSP as a program sees it through its ports, and the transfers it makes on machine time.
#include <gtest/gtest.h>

#include <cmath>

#include <initializer_list>

#include "platform/chips/Mixer.h"
#include "tests/sbvoc/CardRig.h"

namespace sbtest {
namespace {

// Drives the emulated card through its I/O ports on a virtual clock and checks the DSP's answers,
// DMA playback, interrupt times and mixed sound. Dsp adds port helpers and an interrupt log to
// CardRig; DspTest gives each test a new one, while tests that need a mixer or a new machine per
// case build their own. The channel must be prepared before a transfer starts, because the samples
// are taken from it as the command arrives. Port accesses take no virtual time, so interrupts can
// be compared with exact instants.
constexpr uint16_t kBase = 0x220;
constexpr uint32_t kBuffer = 0x20000;

struct Dsp : CardRig {
    explicit Dsp(platform::Mixer* mixer = nullptr) : CardRig(kBase, 7, mixer) {
        // Reading 2xEh acknowledges the interrupt, so it is no longer pending once the handler
        // returns.
        machine.setIrqHandler(7, [this] {
            irqs.push_back(machine.now());
            machine.in(kBase + 0x0E);
        });
    }
    void send(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) machine.out(kBase + 0x0C, b);
    }
    int read() {  // -1: nothing available
        // Bit 7 of 2xEh tells whether a byte waits at 2xAh. This status read also acknowledges a
        // pending interrupt.
        if (!(machine.in(kBase + 0x0E) & 0x80)) return -1;
        return machine.in(kBase + 0x0A);
    }
    // The clock moves only between the two writes, so high is the exact pulse width. The caller
    // must advance the clock afterwards before AAh can be read.
    void pulseReset(Nanos high) {
        machine.out(kBase + 0x06, 1);
        machine.advance(high);
        machine.out(kBase + 0x06, 0);
    }
    // DMA channel 1 over length bytes at address, filled with a recognisable ramp.
    void prepare(uint32_t address, uint32_t length) {
        for (uint32_t i = 0; i < length; ++i) machine.memory()[address + i] = uint8_t(i * 7 + 3);
        // The 8237 counts one less than the bytes to move: 100 bytes are written as 99. A length
        // of 0 would wrap to FFFFh, a full 64 KB.
        uint16_t count = uint16_t(length - 1);
        // Channel 1 stays masked while its registers change. 0Ch then resets the flip-flop, so
        // that the low bytes of address and count go first.
        machine.out(0x0A, 0x05);
        machine.out(0x0C, 0);
        machine.out(0x0B, 0x49);
        machine.out(0x02, uint8_t(address));
        machine.out(0x02, uint8_t(address >> 8));
        machine.out(0x03, uint8_t(count));
        machine.out(0x03, uint8_t(count >> 8));
        machine.out(0x83, uint8_t(address >> 16));
        machine.out(0x0A, 0x01);
    }
    void startTransfer(uint8_t tc, uint32_t length) {
        // The DSP also takes the length minus one, low byte first: 300 becomes 2Bh, 01h. It is
        // separate from the DMA count, and the tests give both the same length.
        send({0x40, tc, 0x14, uint8_t(length - 1), uint8_t((length - 1) >> 8)});
    }
    std::vector<uint8_t> memoryAt(uint32_t address, uint32_t length) const {
        const uint8_t* m = machine.memory() + address;
        return {m, m + length};
    }
    std::vector<Nanos> irqs;
};

struct DspTest : ::testing::Test, Dsp {};

TEST_F(DspTest, ResetAnswersAAhAndSilencesTheSpeaker) {
    send({0xD1});
    ASSERT_TRUE(card.speakerOn());
    pulseReset(3 * kMicrosecond);
    EXPECT_EQ(read(), -1);  // the DSP is still starting
    machine.advance(100 * kMicrosecond);
    EXPECT_EQ(read(), 0xAA);
    EXPECT_EQ(read(), -1);
    EXPECT_FALSE(card.speakerOn());
    // D8h reports the speaker state: 00h for off, FFh for on.
    send({0xD8});
    EXPECT_EQ(read(), 0x00);
}

TEST_F(DspTest, ResetPulseShorterThanThreeMicrosecondsDoesNotTake) {
    pulseReset(1 * kMicrosecond);
    machine.advance(200 * kMicrosecond);
    EXPECT_EQ(read(), -1);
    send({0xE1});  // deaf until a proper reset
    EXPECT_EQ(read(), -1);
    pulseReset(3 * kMicrosecond);
    machine.advance(100 * kMicrosecond);
    EXPECT_EQ(read(), 0xAA);
}

TEST_F(DspTest, IdentificationInvertsAndVersionIsTwoPointOne) {
    for (uint8_t x : {0x00, 0xAA, 0x5A, 0xFF}) {
        send({0xE0, x});
        // The cast matters: ~0x00 is the int -1, which is also what read() returns for no data.
        EXPECT_EQ(read(), uint8_t(~x));
    }
    send({0xE1});
    EXPECT_EQ(read(), 0x02);
    EXPECT_EQ(read(), 0x01);
    send({0xD1, 0xD8});
    EXPECT_EQ(read(), 0xFF);
}

TEST(DspTransfer, PlaysTheChannelsBytesAtTheTimeConstantAndInterruptsAfterTheLast) {
    struct Case {
        uint8_t tc;
        Nanos period;  // 256 - TC microseconds: rate = 1,000,000 / (256 - TC)
        uint32_t length;
    };
    // 9Ch is 156, so a sample lasts 256 - 156 = 100 us. Length 1 tries a count of zero in both
    // chips.
    for (Case c : {Case{0x9C, 100 * kMicrosecond, 1}, Case{0xA5, 91 * kMicrosecond, 300},
                   Case{0xD3, 45 * kMicrosecond, 4096}, Case{0x00, 256 * kMicrosecond, 10}}) {
        SCOPED_TRACE(int(c.tc));
        Dsp d;
        // Moves the clock off zero, so a start time left at zero cannot pass for t0.
        d.machine.advance(1 * kMillisecond);
        d.prepare(kBuffer, c.length);
        Nanos t0 = d.machine.now();
        d.startTransfer(c.tc, c.length);
        EXPECT_EQ(d.card.samplePeriod(), c.period);
        ASSERT_EQ(d.runs.size(), 1u);
        EXPECT_EQ(d.runs[0].start, t0);
        EXPECT_EQ(d.runs[0].period, c.period);
        EXPECT_EQ(d.runs[0].samples, d.memoryAt(kBuffer, c.length));

        Nanos end = t0 + Nanos(c.length) * c.period;
        d.machine.advanceTo(end - 1);
        EXPECT_TRUE(d.irqs.empty());
        // The extra 10 ms would show a second interrupt.
        d.machine.advanceTo(end + 10 * kMillisecond);
        ASSERT_EQ(d.irqs.size(), 1u);
        EXPECT_EQ(d.irqs[0], end);
        EXPECT_FALSE(d.card.irqPending());  // the handler acknowledged at 2xEh
        EXPECT_TRUE(d.dma.terminalCount(1));
        EXPECT_EQ(d.dma.address(1), kBuffer + c.length);
    }
}

TEST_F(DspTest, HaltHoldsATransferAndContinueFinishesIt) {
    prepare(kBuffer, 100);
    Nanos t0 = machine.now();
    startTransfer(0x9C, 100);  // 100 us a sample
    // 3050 us is 30.5 sample periods, so the halt falls inside sample 31 and only 30 count as
    // played.
    machine.advanceTo(t0 + 3050 * kMicrosecond);
    send({0xD0});  // 30 samples have played
    machine.advance(50 * kMillisecond);
    EXPECT_TRUE(irqs.empty());
    EXPECT_EQ(dma.address(1), kBuffer + 30);
    EXPECT_EQ(dma.remaining(1), 70u);

    Nanos t1 = machine.now();
    send({0xD4});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].start, t1);
    EXPECT_EQ(runs[1].samples, memoryAt(kBuffer + 30, 70));
    machine.advance(10 * kMillisecond);
    ASSERT_EQ(irqs.size(), 1u);
    // The remainder is timed afresh from the continue: 70 samples take 7 ms, with no credit for
    // the half period before the halt.
    EXPECT_EQ(irqs[0], t1 + 70 * 100 * kMicrosecond);
}

TEST_F(DspTest, ResetStopsATransfer) {
    prepare(kBuffer, 100);
    startTransfer(0x9C, 100);
    // 20 of the 100 samples have played. Left running, the transfer would interrupt at 10 ms, well
    // within the wait below.
    machine.advance(2 * kMillisecond);
    pulseReset(3 * kMicrosecond);
    machine.advance(50 * kMillisecond);
    EXPECT_TRUE(irqs.empty());
    EXPECT_EQ(read(), 0xAA);
}

TEST_F(DspTest, MaskedChannelGivesNothingAndNoInterrupt) {
    startTransfer(0x9C, 16);  // the channel was never programmed
    machine.advance(50 * kMillisecond);
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(irqs.empty());
}

TEST_F(DspTest, SilenceKeepsTimeWithoutSamples) {
    Nanos t0 = machine.now();
    // 80h needs no DMA channel, only the time constant and a length minus one, so 49 means 50
    // samples, or 5 ms.
    send({0x40, 0x9C, 0x80, 49, 0});  // 50 samples of silence
    machine.advance(10 * kMillisecond);
    EXPECT_TRUE(runs.empty());
    ASSERT_EQ(irqs.size(), 1u);
    EXPECT_EQ(irqs[0], t0 + 50 * 100 * kMicrosecond);
}

TEST(DspMixer, TransfersSoundThroughTheSpeakerUntilHaltOrReset) {
    platform::Mixer mixer;
    Dsp d(&mixer);
    // A 5 kHz square wave: it has no DC, which the card's AC-coupled output would take away.
    auto fill = [&](uint32_t at) {
        // The channel must be programmed again for each transfer, since reaching terminal count
        // masks it. The ramp is then overwritten with the wave.
        d.prepare(at, 500);  // 50 ms at 10 kHz
        for (uint32_t k = 0; k < 500; ++k) d.machine.memory()[at + k] = k & 1 ? 0x40 : 0xC0;
    };
    fill(kBuffer);
    d.send({0xD1});
    d.startTransfer(0x9C, 500);  //   0- 50 ms: sounds
    d.machine.advanceTo(100 * kMillisecond);
    fill(kBuffer);
    d.send({0xD3});
    d.startTransfer(0x9C, 500);  // 100-150 ms: speaker off
    d.machine.advanceTo(200 * kMillisecond);
    fill(kBuffer);
    d.send({0xD1});
    d.startTransfer(0x9C, 500);  // 200-250 ms, cut by a reset at 220 ms
    d.machine.advanceTo(220 * kMillisecond);
    d.pulseReset(3 * kMicrosecond);
    // Gives the DSP time to finish its reset before it is sent D1h.
    d.machine.advance(100 * kMicrosecond);
    d.send({0xD1});  // the speaker back on: the cut transfer stays cut
    d.machine.advanceTo(300 * kMillisecond);

    std::vector<int16_t> out;
    mixer.renderUntil(300 * kMillisecond, out);
    auto rms = [&](int fromMs, int toMs) {
        size_t from = size_t(fromMs * platform::Mixer::kSampleRate / 1000);
        size_t to = size_t(toMs * platform::Mixer::kSampleRate / 1000);
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += double(out.at(i)) * out.at(i);
        return std::sqrt(sum / double(to - from));
    };
    // The windows keep 5 ms away from each change, so the edges themselves are not measured.
    EXPECT_GT(rms(5, 45), 1000);
    EXPECT_LT(rms(55, 95), 20);
    EXPECT_LT(rms(105, 145), 20);
    EXPECT_GT(rms(205, 215), 1000);
    EXPECT_LT(rms(225, 295), 20);
}

TEST_F(DspTest, F2hRaisesTheInterrupt) {
    // Replaces the acknowledging handler, so the interrupt stays pending until the test reads 2xEh
    // itself.
    machine.setIrqHandler(7, [this] { irqs.push_back(machine.now()); });
    send({0xF2});
    machine.advance(100 * kMicrosecond);
    ASSERT_EQ(irqs.size(), 1u);
    EXPECT_TRUE(card.irqPending());
    machine.in(kBase + 0x0E);
    EXPECT_FALSE(card.irqPending());
}

}  // namespace
}  // namespace sbtest
