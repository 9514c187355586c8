// A voice file: the block chain in conventional memory walked by the voice kit, played by the
// DSP model through DMA channel 1, as the game plays its recordings; the first moments of sound
// go through the DAC stage of the mixer.
//
// Input: one byte that says where the file lies (bit 0: flush against the top of memory, so
// that a chain running off its end is tried), then the file.
#include <algorithm>

#include "fuzz/targets/FuzzTargets.h"
#include "fuzz/targets/Support.h"
#include "platform/chips/Dma8237.h"
#include "platform/chips/Mixer.h"
#include "platform/chips/SoundBlaster.h"
#include "platform/kits/SbVoc.h"
#include "platform/machine/Machine.h"
#include "playvoc/PlayVoc.h"

namespace fuzzing {

namespace {

using platform::kMillisecond;
using platform::kSecond;
using platform::Machine;
using platform::Nanos;

constexpr uint32_t kMaxVoiceBytes = 768u << 10;  // the game's limit for a voice file
constexpr Nanos kStep = 2 * kMillisecond;
// A chain's every block kind, repeat and silence shows within a few transfers; what plays for
// longer only repeats the same paths.
constexpr Nanos kLongestRun = kSecond;    // an endless repeat plays this long
constexpr size_t kMostTransfers = 2'000;  // DMA runs, however short the blocks
constexpr Nanos kRendered = 5 * kMillisecond;

struct VoiceRig {
    SharedMachine shared;
    Machine& machine = *shared;
    platform::Mixer mixer;
    chips::Dma8237 dma{machine};
    chips::SoundBlaster card{machine, dma, &mixer, 0x220, 7};
    platform::SbVoc sb{machine};
    playvoc::PlayVoc voice{sb, machine.memory()};
    size_t transfers = 0;
    std::vector<int16_t> sound;

    VoiceRig() {
        machine.attach(0x00, 0x0F, dma);
        machine.attach(0x80, 0x8F, dma);
        machine.attach(0x220, 0x22F, card);
        card.setDacSink([this](Nanos, Nanos, const std::vector<uint8_t>&) { ++transfers; });
    }
    ~VoiceRig() {
        voice.voiceStop();
        machine.detach(card);
        machine.detach(dma);
    }
    // In a block of conventional memory, or flush against its top.
    uint32_t place(Bytes file, bool atTop) {
        const uint32_t length = uint32_t(file.size());
        const uint32_t at = atTop ? Machine::kMemorySize - length : machine.allocate(length);
        std::copy(file.begin(), file.end(), machine.memory() + at);
        return at;
    }
    bool playing() {
        int16_t marker, rate;
        return sb.dspStatus(marker, rate) != 0;
    }
};

}  // namespace

void fuzzVoc(Bytes bytes) {
    if (bytes.size() < 2 || bytes.size() - 1 > kMaxVoiceBytes) return;
    const bool atTop = bytes[0] & 1;
    const Bytes file = bytes.subspan(1);
    VoiceRig rig;
    // The card where it is (the search over ports and lines is start-up's, not the file's).
    int16_t port = 0x220, irq = 7;
    FUZZ_CHECK(rig.voice.voiceInit(port, irq, 1) == 0);

    const uint32_t at = rig.place(file, atTop);

    FUZZ_CHECK(rig.voice.voicePlayBuffer(at) == 0);
    while (rig.playing() && rig.machine.now() < kLongestRun && rig.transfers < kMostTransfers) {
        rig.machine.advance(kStep);
        if (rig.machine.now() <= kRendered) {
            rig.mixer.renderUntil(rig.machine.now(), rig.sound);
            rig.sound.clear();
        }
    }
    rig.voice.voiceStop();
    FUZZ_CHECK(!rig.playing());
    // The card is free for the next recording at once.
    FUZZ_CHECK(rig.voice.voicePlayBuffer(at) == 0);
    rig.voice.voiceStop();
}

}  // namespace fuzzing
