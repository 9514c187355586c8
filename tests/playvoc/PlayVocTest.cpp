// Finding the card and playing a voice file held in conventional memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/chips/Dma8237.h"
#include "platform/chips/SoundBlaster.h"
#include "platform/kits/SbVoc.h"
#include "platform/machine/Machine.h"
#include "playvoc/PlayVoc.h"

namespace {

using platform::kMillisecond;
using platform::Nanos;

// Plays voice files through the player on an emulated machine and checks the port traffic, the DAC
// output and the interrupt handlers. Each Rig is a whole machine: its Probe logs what the card
// search does, and the card's DAC sink collects runs that the tests join and compare with the
// samples they made. A play needs a successful voiceInit first, and the tests then advance the
// emulated clock to let the sound run. Since setIrqHandler hands back the handler it replaces,
// hasHandler takes the handler out, looks at it and puts it back.
bool hasHandler(platform::Machine& machine, int irq) {
    auto h = machine.setIrqHandler(irq, nullptr);
    bool has = bool(h);
    machine.setIrqHandler(irq, std::move(h));
    return has;
}

// Stands on every port the search visits (210h-26Fh): hands the card's own ports to it, reads
// the others as an empty bus, and logs the resets and the detection's test transfers.
class Probe final : public platform::IoDevice {
public:
    Probe(platform::Machine& machine, chips::SoundBlaster* card) : machine_(machine), card_(card) {}
    uint8_t in(uint16_t port) override {
        ++traffic;
        return ownedByCard(port) ? card_->in(port) : 0xFF;
    }
    void out(uint16_t port, uint8_t value) override {
        ++traffic;
        // The low four bits of the port pick the register and the rest give the base, so a 1
        // written to 226h is logged as "reset 220h". Ports without a card are logged too, which
        // makes failed attempts visible.
        if ((port & 0x0F) == 0x06 && value == 1) log.push_back(hex("reset ", port & 0xFFF0));
        // The handlers are looked up before the command reaches the card, so the log shows which
        // line was hooked when the transfer was asked for.
        if (ownedByCard(port) && (port & 0x0F) == 0x0C && value == 0x14)
            for (int irq : {2, 3, 5, 7})
                if (hasHandler(machine_, irq)) log.push_back(hex("test irq ", irq));
        if (ownedByCard(port)) card_->out(port, value);
    }
    std::vector<std::string> log;
    int traffic = 0;

private:
    // False for every port when there is no card, so the whole range then reads FFh.
    bool ownedByCard(uint16_t port) const {
        return card_ && port >= card_->basePort() && port <= card_->basePort() + 0x0F;
    }
    static std::string hex(const char* what, int value) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%Xh", what, value);
        return text;
    }
    platform::Machine& machine_;
    chips::SoundBlaster* card_;
};

// period is the time of one sample, so a run ends at start + samples.size() * period.
struct DacRun {
    Nanos start, period;
    std::vector<uint8_t> samples;
};

// A machine with the DMA controller and, unless told otherwise, a card at base and irq.
struct Rig {
    // Members are built in the order they are declared below, whatever the order here, and most
    // are given earlier ones, so the declarations must keep their order. Without withCard the card
    // object still exists, but it is not attached and the probe gets null. The DAC sink captures
    // this, so a Rig must stay where it was built.
    explicit Rig(uint16_t base = 0x220, int irq = 7, bool withCard = true)
        : machine(clock),
          dma(machine),
          card(machine, dma, nullptr, base, irq),
          probe(machine, withCard ? &card : nullptr),
          sb(machine),
          voc(sb, machine.memory()) {
        machine.attach(0x00, 0x0F, dma);
        machine.attach(0x80, 0x8F, dma);
        machine.attach(0x210, 0x26F, probe);
        if (withCard) machine.attach(base, uint16_t(base + 0x0F), card);  // for its events
        card.setDacSink([this](Nanos t, Nanos period, const std::vector<uint8_t>& s) {
            runs.push_back({t, period, s});
        });
    }
    int16_t init() {
        int16_t port = -1, irq = -1;
        int16_t r = voc.voiceInit(port, irq, 1);
        runs.clear();  // the detection's own short transfer
        return r;
    }
    std::vector<uint8_t> played() const {
        std::vector<uint8_t> all;
        for (const DacRun& r : runs) all.insert(all.end(), r.samples.begin(), r.samples.end());
        return all;
    }
    // The two values given through the arguments are dropped; the tests expect 0 once nothing is
    // playing.
    int16_t status() {
        int16_t x, rate;
        return sb.dspStatus(x, rate);
    }
    // Copies bytes into newly allocated conventional memory; gives their address.
    uint32_t load(const std::vector<uint8_t>& bytes) {
        uint32_t at = machine.allocate(uint32_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), machine.memory() + at);
        return at;
    }

    platform::VirtualClock clock;
    platform::Machine machine;
    chips::Dma8237 dma;
    chips::SoundBlaster card;
    Probe probe;
    platform::SbVoc sb;
    playvoc::PlayVoc voc;
    std::vector<DacRun> runs;
};

// A voice file: the header (identification as given, first block at offset), padding up to the
// offset, one type 1 block of samples at 10 kHz, the terminator.
std::vector<uint8_t> voiceFile(const char* identification, uint16_t offset,
                               const std::vector<uint8_t>& samples) {
    // Copies 19 characters without looking for an end, so the identification must not be shorter.
    std::vector<uint8_t> f(identification, identification + 19);
    f.push_back(0x1A);
    f.push_back(uint8_t(offset));
    f.push_back(uint8_t(offset >> 8));
    f.push_back(0x0A);
    f.push_back(0x01);
    // The check word 1129h belongs to version 010Ah: the complement FEF5h plus 1234h, kept to 16
    // bits.
    f.push_back(0x29);
    f.push_back(0x11);
    // The fields so far take 26 bytes (19 + 1 + 2 + 2 + 2), so offset 26 adds no padding and 40
    // adds 14 zeros. A smaller offset would cut the header short.
    f.resize(offset, 0);
    // The block length also counts the rate and codec bytes and is stored in three bytes, lowest
    // first: 70000 samples give 70002 = 11172h, stored as 72h 11h 01h. Rate byte 9Ch is 156, and
    // 1000000 / (256 - 156) = 10000 Hz.
    uint32_t n = uint32_t(samples.size()) + 2;
    for (uint8_t b : {uint8_t(1), uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(0x9C), uint8_t(0)})
        f.push_back(b);
    f.insert(f.end(), samples.begin(), samples.end());
    f.push_back(0);
    return f;
}

// Samples without a short period, so a piece played twice or skipped shows.
std::vector<uint8_t> noise(size_t n) {
    std::vector<uint8_t> s(n);
    uint32_t x = 12345;
    for (uint8_t& b : s) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat soon: bits 0 to 7 would come round every 256
        // samples. Bit 16 repeats only after 131072, more than the longest recording here. The
        // fixed start value makes every call give the same sequence.
        b = uint8_t(x >> 16);
    }
    return s;
}

TEST(VoiceInit, SearchTriesEveryIrqOfAPortBeforeTheNextPort) {
    Rig rig(0x220, 5);
    int16_t port = -1, irq = -1;
    EXPECT_EQ(rig.voc.voiceInit(port, irq, 1), 0);
    EXPECT_EQ(port, 0x220);
    EXPECT_EQ(irq, 5);
    EXPECT_EQ(rig.sb.port(), 0x220);
    EXPECT_EQ(rig.sb.irq(), 5);
    // 210h has no card and fails at each of its four resets.
    EXPECT_EQ(rig.probe.log, (std::vector<std::string>{"reset 210h", "reset 210h", "reset 210h", "reset 210h",
                                                       "reset 220h", "test irq 2h", "reset 220h",
                                                       "test irq 3h", "reset 220h", "test irq 5h"}));
    // The search must also unhook the line it found, not just those that failed.
    EXPECT_FALSE(hasHandler(rig.machine, 5));
}

// The results tell the failures apart: -1 for a port or irq outside the allowed sets, 2 for no
// card at the port, 3 for a card that answers but interrupts on another line.
TEST(VoiceInit, GivenSettingsAreCheckedBeforeTheCardIsTouched) {
    struct Case {
        int16_t port, irq, expected;
    };
    for (Case c :
         {Case{0x215, 7, -1}, Case{0x220, 4, -1}, Case{0x220, 7, 0}, Case{0x240, 7, 2}, Case{0x220, 5, 3}}) {
        SCOPED_TRACE(c.port * 100 + c.irq);
        Rig rig;
        int16_t port = c.port, irq = c.irq;
        EXPECT_EQ(rig.voc.voiceInit(port, irq, 1), c.expected);
        if (c.expected < 0) {
            EXPECT_EQ(rig.probe.traffic, 0);
        }
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(irq, c.irq);
    }
}

TEST(VoiceInit, NoCardAnywhereGivesTwoAndHooksNothing) {
    Rig rig(0x220, 7, false);
    int16_t port = -1, irq = -1;
    EXPECT_EQ(rig.voc.voiceInit(port, irq, 1), 2);
    EXPECT_EQ(rig.probe.log.size(), 24u);  // one reset for each pair
    // The last pair tried stays set after a failed search: six ports by four lines, ending at 260h
    // and 7.
    EXPECT_EQ(rig.sb.port(), 0x260);
    EXPECT_EQ(rig.sb.irq(), 7);
    for (int line = 0; line < 16; ++line) EXPECT_FALSE(hasHandler(rig.machine, line)) << line;
    // A voice asked for all the same plays nothing and leaves nothing busy.
    EXPECT_EQ(rig.voc.voicePlayBuffer(rig.load(voiceFile("Creative Voice File", 26, noise(10)))), 0);
    EXPECT_EQ(rig.status(), 0);
}

TEST(VoicePlayBuffer, ChainStartsAfterTheHeaderOrAtTheFirstByte) {
    std::vector<uint8_t> samples = noise(50);
    // Length 52 is the 50 samples plus the rate and codec bytes.
    std::vector<uint8_t> bareChain = {1, 52, 0, 0, 0x9C, 0};
    bareChain.insert(bareChain.end(), samples.begin(), samples.end());
    bareChain.push_back(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> buffer;
    };
    // With the first block at 40, a player that assumed 26 would meet a padding zero there, take
    // it for the terminator and play nothing.
    for (const Case& c : {Case{"standard header", voiceFile("Creative Voice File", 26, samples)},
                          Case{"lower case", voiceFile("creative voice file", 26, samples)},
                          Case{"first block further on", voiceFile("CREATIVE VOICE FILE", 40, samples)},
                          Case{"bare block chain", bareChain}}) {
        SCOPED_TRACE(c.what);
        Rig rig;
        ASSERT_EQ(rig.init(), 0);
        EXPECT_EQ(rig.voc.voicePlayBuffer(rig.load(c.buffer)), 0);
        EXPECT_TRUE(rig.card.speakerOn());
        // 50 samples at 10 kHz last 5 ms, so the sound is long over.
        rig.machine.advance(100 * kMillisecond);
        EXPECT_EQ(rig.played(), samples);
        EXPECT_EQ(rig.status(), 0);
    }
}

TEST(VoicePlayBuffer, RecordingAcrossPhysicalPagesPlaysWholeAndSeamless) {
    Rig rig;
    ASSERT_EQ(rig.init(), 0);
    std::vector<uint8_t> samples = noise(70000);
    // Must come before load, since it decides where the file lands. The DMA controller cannot
    // carry a transfer over a 64 KB physical page, so this address forces a split.
    rig.machine.setArenaTop(0x2F000);
    uint32_t at = rig.load(voiceFile("Creative Voice File", 26, samples));
    ASSERT_EQ(at, 0x2F000u);
    // The samples start at 2F020h and end at 40190h: pieces up to 30000h, a whole page, the rest.
    ASSERT_EQ(rig.voc.voicePlayBuffer(at), 0);
    rig.machine.advance(8000 * kMillisecond);
    EXPECT_EQ(rig.played(), samples);
    ASSERT_EQ(rig.runs.size(), 3u);
    // FE0h = 4064 samples, then 65536, which leaves 400 of the 70000 for the last run.
    EXPECT_EQ(rig.runs[0].samples.size(), 0x30000u - 0x2F020u);
    EXPECT_EQ(rig.runs[1].samples.size(), 0x10000u);
    // Each run must start at the very moment the one before it ends; a later start would be an
    // audible gap.
    for (size_t i = 1; i < rig.runs.size(); ++i)
        EXPECT_EQ(rig.runs[i].start,
                  rig.runs[i - 1].start + Nanos(rig.runs[i - 1].samples.size()) * rig.runs[i - 1].period);
    EXPECT_EQ(rig.status(), 0);
}

TEST(VoicePlayBuffer, BusyCardStartsNothing) {
    Rig rig;
    ASSERT_EQ(rig.init(), 0);
    std::vector<uint8_t> first = noise(5000), second(300, 0x11);
    uint32_t a = rig.load(voiceFile("Creative Voice File", 26, first));
    uint32_t b = rig.load(voiceFile("Creative Voice File", 26, second));
    ASSERT_EQ(rig.voc.voicePlayBuffer(a), 0);
    // The first voice lasts 500 ms, so the card is still in the middle of it.
    rig.machine.advance(100 * kMillisecond);
    EXPECT_NE(rig.voc.voicePlayBuffer(b), 0);
    rig.machine.advance(1000 * kMillisecond);
    // Equality shows both that the refused voice added nothing and that the first was not cut or
    // restarted.
    EXPECT_EQ(rig.played(), first);
    EXPECT_EQ(rig.voc.voicePlayBuffer(b), 0);  // idle again: the next one starts
}

TEST(VoiceStop, EndsTheSoundAndSilencesTheSpeaker) {
    Rig rig;
    ASSERT_EQ(rig.init(), 0);
    ASSERT_EQ(rig.voc.voicePlayBuffer(rig.load(voiceFile("Creative Voice File", 26, noise(20000)))), 0);
    rig.machine.advance(500 * kMillisecond);
    rig.voc.voiceStop();
    // Counted after the stop, so that only a run reported later fails the test. The 20000 samples
    // would have lasted 2 s, and the 3 s that follow go well past that.
    size_t runs = rig.runs.size();
    rig.machine.advance(3000 * kMillisecond);
    EXPECT_EQ(rig.runs.size(), runs);
    EXPECT_EQ(rig.status(), 0);
    EXPECT_FALSE(rig.card.speakerOn());
    EXPECT_FALSE(hasHandler(rig.machine, 7));
}

}  // namespace
