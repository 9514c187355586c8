// A tune: the sequencer reading the .mdi where it lies in conventional memory, paced by the
// 8253 through TIMETRAP, driving the FM layer, the register kit and the chip, as the game
// plays its tunes; the first moments of sound are rendered by the chip's engine.
#include <algorithm>

#include "fmaccess/FmAccess.h"
#include "fuzz/targets/FuzzTargets.h"
#include "fuzz/targets/Support.h"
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
// Per start of the tune. What a tune can do shows in its first moments: every event kind,
// tempo and instrument change is a few bytes and a few ticks away; a longer run only repeats
// the same paths at the cost of one interrupt a tick.
constexpr Nanos kLongestRun = kSecond;         // of machine time
constexpr double kMostTicks = 2'000;           // timer interrupts, whatever the tempo made of them
constexpr double kTimerInputHz = 1'193'182;
constexpr Nanos kRendered = 5 * kMillisecond;  // of sound, through the chip's engine

struct MusicRig {
    SharedMachine shared;
    platform::Machine& machine = *shared;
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
        music.stopMusic();
        machine.detach(opl);
        machine.detach(pit);
        std::fill_n(machine.memory() + tuneAt, tuneLength, uint8_t(0));
    }
    // Where the game puts a tune: blocks of conventional memory.
    const uint8_t* place(Bytes bytes) {
        tuneLength = uint32_t(bytes.size());
        tuneAt = machine.allocate(tuneLength);
        std::copy(bytes.begin(), bytes.end(), machine.memory() + tuneAt);
        return machine.memory() + tuneAt;
    }
    uint32_t tuneAt = 0, tuneLength = 0;
    // The game's playMusic: init, the old tune stopped advancing, the new one started.
    void start(const uint8_t* tune, uint32_t length) {
        music.musicInit(1);
        music.stopAdvancing();
        music.musicPlay(tune, length);
        // The game polls 16,000 times here with no time passing; all that is due is played at
        // the first few, and the rest find nothing to do.
        for (int i = 0; i < 64 && music.musicState() == 1; ++i) music.pollPoint();
    }
    // Time passes in the game's small waits until the tune ends or until the bounds.
    void runFor(Nanos length) {
        const Nanos start = machine.now(), end = start + length;
        ticks = 0;
        while (music.musicState() == 1 && machine.now() < end && ticks < kMostTicks) {
            // At most a hundred ticks a step, so that a tempo of thousands of ticks a second
            // still stops near the bound.
            const double ticksPerNano = kTimerInputHz / (double(kSecond) * double(std::max(pit.divisor(), 1u)));
            const Nanos step = std::clamp(Nanos(100 / ticksPerNano), Nanos(1), kStep);
            machine.advance(step);
            music.pollPoint();
            ticks += double(step) * ticksPerNano;
            if (machine.now() <= kRendered) {  // the first moments only: rendering is the dearest part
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
    const uint8_t* tune = rig.place(bytes);
    const uint32_t length = uint32_t(bytes.size());

    rig.start(tune, length);
    rig.runFor(kLongestRun);
    // A tune started over one that still plays, as the episodes do.
    rig.start(tune, length);
    rig.runFor(kLongestRun);
    rig.music.stopMusic();
    FUZZ_CHECK(rig.music.musicState() == 0);
}

}  // namespace fuzzing
