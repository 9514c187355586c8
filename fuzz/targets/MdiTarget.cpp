// A tune: the sequencer reading the .mdi where it lies in conventional memory, paced by the
// 8253 through TIMETRAP, driving the FM layer, the register kit and the chip, as the game
// plays its tunes; the chip's engine takes every register write and renders the first moments.
#include <algorithm>
#include <string>

#include "fmaccess/FmAccess.h"
#include "fuzz/targets/FuzzTargets.h"
#include "fuzz/targets/Support.h"
#include "platform/chips/Opl2.h"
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

constexpr uint32_t kMaxTuneBytes = 65'520;  // the game's music buffer refuses longer files
constexpr Nanos kStep = 10 * kMillisecond;  // under a retrace: the game polls at least this often
// How long a start of the tune plays: until the machine time or the count of timer interrupts
// (whatever the tempo made of them) runs out. What a tune can do shows in its first moments:
// every event kind, tempo and instrument change is a few bytes and a few ticks away; a longer
// run only repeats the same paths at the cost of one interrupt a tick. A start over a playing
// tune begins the same events again, so a few of them show that it took.
struct Bounds {
    Nanos time;
    double ticks;
};
constexpr Bounds kFirstStart{kSecond / 2, 1'000};
constexpr Bounds kRestart{100 * kMillisecond, 200};
constexpr double kTimerInputHz = 1'193'182;
constexpr Nanos kRendered = 5 * kMillisecond;  // of sound, through the chip's engine

struct MusicRig {
    SharedMachine shared;
    platform::Machine& machine = *shared;
    chips::Opl2Device opl{machine, nullptr};  // the chip's ports and timers; its sound is below
    chips::Pit8253 pit{machine};
    platform::TimeTrap trap{machine};
    platform::FmMusic kit{machine};
    fmaccess::FmAccess fm{kit};
    playmus::PlayMus music{fm, trap};
    // The chip's synthesis, given the register writes of the first moments as the CPU makes
    // them, and rendering those moments.
    chips::Opl2 engine;
    bool engineFed = true;
    uint8_t engineAddress = 0;
    uint64_t samplesRendered = 0;
    std::vector<int16_t> sound;
    double ticks = 0;

    std::vector<std::string>* writes;  // each register write with its time, when asked for

    explicit MusicRig(std::vector<std::string>* writesWanted) : writes(writesWanted) {
        machine.attach(0x40, 0x43, pit);
        machine.attach(chips::Opl2Device::kAddressPort, chips::Opl2Device::kDataPort, opl);
        watchPorts();
    }
    void watchPorts() {
        machine.setPortWatch([this](uint16_t port, uint8_t value) { watch(port, value); });
    }
    ~MusicRig() {
        music.stopMusic();
        machine.detach(opl);
        machine.detach(pit);
    }
    // Where the game puts a tune: blocks of conventional memory.
    const uint8_t* place(Bytes bytes) {
        const uint32_t at = machine.allocate(uint32_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), machine.memory() + at);
        return machine.memory() + at;
    }
    // The game's playMusic: init, the old tune stopped advancing, the new one started. The
    // engine may be given the state the chip's start leaves it in, made once, in place of
    // the five hundred writes of that start (the sequencer, the FM layer, the kit and the
    // chip's ports and timers still take them all).
    void start(const uint8_t* tune, uint32_t length, const chips::Opl2* startedEngine = nullptr) {
        if (startedEngine) {
            engineFed = false;
            if (!writes) machine.setPortWatch(nullptr);  // nothing to see in the start's writes
            music.musicInit(1);
            engine = *startedEngine;
            engineFed = true;
            watchPorts();
        } else {
            music.musicInit(1);
        }
        music.stopAdvancing();
        music.musicPlay(tune, length);
        // The game polls 16,000 times here with no time passing; all that is due is played at
        // the first few, and the rest find nothing to do.
        for (int i = 0; i < 64 && music.musicState() == 1; ++i) music.pollPoint();
    }
    // Time passes in the game's small waits until the tune ends or until the bounds.
    void runFor(Bounds bounds) {
        const Nanos end = machine.now() + bounds.time;
        ticks = 0;
        while (music.musicState() == 1 && machine.now() < end && ticks < bounds.ticks) {
            // At most a hundred ticks a step, so that a tempo of thousands of ticks a second
            // still stops near the bound.
            const double ticksPerNano =
                kTimerInputHz / (double(kSecond) * double(std::max(pit.divisor(), 1u)));
            const Nanos step = std::clamp(Nanos(100 / ticksPerNano), Nanos(1), kStep);
            machine.advance(step);
            if (machine.now() <= kRendered) {
                render();
            } else if (!writes) {
                machine.setPortWatch(nullptr);  // nothing more is rendered: the writes can go by
            }
            music.pollPoint();
            ticks += double(step) * ticksPerNano;
        }
    }
    void watch(uint16_t port, uint8_t value) {
        if (port == chips::Opl2Device::kAddressPort) engineAddress = value;
        if (port != chips::Opl2Device::kDataPort) return;
        if (engineFed && machine.now() <= kRendered) engine.write(engineAddress, value);
        if (writes)
            writes->push_back(std::to_string(machine.now()) + " " + std::to_string(engineAddress) + " " +
                              std::to_string(value));
    }
    // The engine's registers as last written, and how many operators still sound.
    std::string engineImage() const {
        std::string image = "engine";
        for (int r = 0; r < 256; ++r) image += " " + std::to_string(engine.reg(uint8_t(r)));
        return image + " active " + std::to_string(engine.activeOperators());
    }
    // The samples up to now, with the registers as written so far.
    void render() {
        const auto due = uint64_t(double(machine.now()) * chips::Opl2::kSampleRate / double(kSecond));
        if (due <= samplesRendered) return;
        sound.resize(size_t(due - samplesRendered));
        engine.generate(sound.data(), sound.size());
        samplesRendered = due;
        if (writes) {
            uint64_t hash = 0;  // of the samples, enough to tell two renderings apart
            for (int16_t sample : sound) hash = hash * 31 + uint16_t(sample);
            writes->push_back("sound " + std::to_string(hash));
        }
    }
};

// The chip's start comes before any tune is read, on a machine at power-on: it leaves the
// engine in the same state whatever the tune.
const chips::Opl2& engineAfterTheChipsStart() {
    static const chips::Opl2 started = [] {
        MusicRig rig(nullptr);
        rig.music.musicInit(1);
        return rig.engine;
    }();
    return started;
}

// The game's two ways of playing a tune: started, and started again over itself.
void playTune(Bytes bytes, std::vector<std::string>* writes, bool engineStartedOnce) {
    if (bytes.empty() || bytes.size() > kMaxTuneBytes) return;  // the game does not play these
    const chips::Opl2* started = engineStartedOnce ? &engineAfterTheChipsStart() : nullptr;
    MusicRig rig(writes);
    const uint8_t* tune = rig.place(bytes);
    const uint32_t length = uint32_t(bytes.size());

    rig.start(tune, length, started);
    rig.runFor(kFirstStart);
    // A tune started over one that still plays, as the episodes do (one that has ended, or
    // never started, would only take the first start's paths again).
    if (rig.music.musicState() == 1) {
        rig.start(tune, length);
        rig.runFor(kRestart);
    }
    rig.music.stopMusic();
    FUZZ_CHECK(rig.music.musicState() == 0);
    if (writes) writes->push_back(rig.engineImage());
}

}  // namespace

void fuzzMdi(Bytes bytes) { playTune(bytes, nullptr, true); }

std::vector<std::string> tuneWrites(Bytes bytes, bool engineStartedOnce) {
    std::vector<std::string> writes;
    playTune(bytes, &writes, engineStartedOnce);
    return writes;
}

}  // namespace fuzzing
