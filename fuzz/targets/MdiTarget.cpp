// A tune: the sequencer reading the .mdi where it lies in conventional memory, paced by the
// 8253 through TIMETRAP, driving the FM layer, the register kit and the chip, as the game
// plays its tunes; the first moments of sound are rendered by the chip's engine.
#include <algorithm>

#include "fmaccess/FmAccess.h"
#include "fuzz/targets/FuzzTargets.h"
#include "platform/chips/Mixer.h"
#include "platform/chips/Opl2Device.h"
#include "platform/chips/Pit8253.h"
#include "platform/kits/FmMusic.h"
#include "platform/kits/TimeTrap.h"
#include "platform/machine/Machine.h"
#include "playmus/PlayMus.h"

namespace fuzzing {

namespace {

using platform::kMillisecond;
using platform::kSecond;
using platform::Nanos;

constexpr uint32_t kMaxTuneBytes = 65'520;     // the game's music buffer refuses longer files
constexpr Nanos kStep = 10 * kMillisecond;     // under a retrace: the game polls at least this often
constexpr Nanos kLongestRun = 20 * kSecond;    // of machine time
constexpr double kMostTicks = 50'000;          // timer interrupts, whatever the tempo made of them
constexpr double kTimerInputHz = 1'193'182;
constexpr Nanos kRendered = kSecond / 20;      // of sound, through the chip's engine

struct MusicRig {
    platform::VirtualClock clock;
    platform::Machine machine{clock};
    platform::Mixer mixer;
    chips::Opl2Device opl{machine, &mixer};
    chips::Pit8253 pit{machine};
    platform::TimeTrap trap{machine};
    platform::FmMusic kit{machine};
    fmaccess::FmAccess fm{kit};
    playmus::PlayMus music{fm, trap};
    std::vector<int16_t> sound;
    double ticks = 0;

    MusicRig() {
        machine.attach(0x40, 0x43, pit);
        machine.attach(0x388, 0x389, opl);
    }
    ~MusicRig() {
        machine.detach(opl);
        machine.detach(pit);
    }
    // The game's playMusic: init, the old tune stopped advancing, the new one started.
    void start(const uint8_t* tune, uint32_t length) {
        music.musicInit(1);
        music.stopAdvancing();
        music.musicPlay(tune, length);
        for (int i = 0; i < 16000 && music.musicState() == 1; ++i) music.pollPoint();
    }
    // Time passes in the game's small waits until the tune ends or until the bound.
    void runUntil(Nanos end) {
        while (music.musicState() == 1 && machine.now() < end && ticks < kMostTicks) {
            machine.advance(kStep);
            music.pollPoint();
            ticks += double(kStep) * kTimerInputHz / (double(kSecond) * double(pit.divisor()));
            if (machine.now() <= kRendered) {
                mixer.renderUntil(machine.now(), sound);
                sound.clear();
            }
        }
    }
};

}  // namespace

void fuzzMdi(Bytes bytes) {
    if (bytes.empty() || bytes.size() > kMaxTuneBytes) return;  // the game does not play these
    MusicRig rig;
    // Where the game puts it: blocks of conventional memory.
    const uint32_t length = uint32_t(bytes.size());
    const uint32_t at = rig.machine.allocate(length);
    std::copy(bytes.begin(), bytes.end(), rig.machine.memory() + at);
    const uint8_t* tune = rig.machine.memory() + at;

    rig.start(tune, length);
    rig.runUntil(kLongestRun / 2);
    // A tune started over one that still plays, as the episodes do.
    rig.start(tune, length);
    rig.runUntil(rig.machine.now() + kLongestRun / 2);
    rig.music.stopMusic();
    FUZZ_CHECK(rig.music.musicState() == 0);
}

}  // namespace fuzzing
