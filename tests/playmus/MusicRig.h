/*
 * Provides what the sequencer tests share: a recorder that logs FM calls with their machine time,
 * a builder for small MIDI files, and a rig that wires both to an emulated timer. A test builds a
 * tune with Smf, hands it to MusicRig::play, lets time pass with run or runToEnd, and then reads
 * the calls from fm. Time moves only when a test advances the machine, so results do not depend on
 * the host's speed.
 */
#pragma once
// A real machine, timer and TIMETRAP under the sequencer, with a recorder in the FM layer's place.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fmaccess/FmAccess.h"
#include "platform/chips/Pit8253.h"
#include "platform/kits/TimeTrap.h"
#include "playmus/PlayMus.h"

namespace musictest {

// Equality leaves out time, so expected lists can write 0 there; tests that care about timing read
// the field directly.
struct FmCall {
    platform::Nanos time;
    std::string op;
    int a = 0, b = 0;
    bool operator==(const FmCall& o) const { return op == o.op && a == o.a && b == o.b; }
};

class RecordingFm final : public fmaccess::FmLayer {
public:
    explicit RecordingFm(platform::Machine& machine) : machine_(machine) {}

    int16_t fmInit(int16_t) override {
        log("init");
        return answer;
    }
    void fmSetPercussion(int16_t on) override { log("percussion", on); }
    void fmLoadInstrument(int16_t voice, const uint8_t* record) override {
        // Only the first byte of the record goes into the log, enough to recognise it. The pointer
        // itself is kept, not a copy, so a test can check where it points, and the tune must
        // outlive its use.
        log("instrument", voice, record[0]);
        records.push_back(record);
    }
    void fmSetVolume(int16_t voice, int16_t volume) override { log("volume", voice, volume); }
    void fmNoteOn(int16_t voice, int16_t note) override { log("on", voice, note); }
    void fmNoteOff(int16_t voice) override { log("off", voice); }
    void fmPitchBend(int16_t voice, int16_t bend) override { log("bend", voice, bend); }
    void fmSetBendRange(int16_t range) override { log("range", range); }

    // The calls made with one of these ops, in order.
    std::vector<FmCall> only(std::initializer_list<const char*> ops) const {
        std::vector<FmCall> out;
        for (const FmCall& c : calls)
            for (const char* op : ops)
                if (c.op == op) out.push_back(c);
        return out;
    }

    // What fmInit returns; a test sets -1 before musicInit to play a machine without the chip.
    int16_t answer = 0;
    std::vector<FmCall> calls;
    // Grows together with the "instrument" calls, so entry i belongs to the i-th of them.
    // MusicRig::play clears calls but not this list.
    std::vector<const uint8_t*> records;

private:
    void log(const char* op, int a = 0, int b = 0) { calls.push_back({machine_.now(), op, a, b}); }
    platform::Machine& machine_;
};

// A Standard MIDI File under construction: events go into the one track.
class Smf {
public:
    // tracks only sets the count in the header; build writes a single track chunk whatever it
    // says.
    explicit Smf(int division = 96, int tracks = 1) : division_(division), tracks_(tracks) {}
    Smf& delta(uint32_t ticks) {
        uint8_t groups[5];
        int n = 0;
        // Seven bits per byte, highest group first, with the top bit set on all but the last: 300
        // becomes 82h 2Ch. The do loop makes zero still write one byte, and 32 bits need at most
        // five groups.
        do {
            groups[n++] = ticks & 0x7F;
            ticks >>= 7;
        } while (ticks);
        while (n > 1) track_.push_back(uint8_t(groups[--n] | 0x80));
        track_.push_back(groups[0]);
        return *this;
    }
    Smf& bytes(std::initializer_list<int> b) {
        for (int x : b) track_.push_back(uint8_t(x));
        return *this;
    }
    Smf& fill(size_t n, uint8_t value) {
        track_.insert(track_.end(), n, value);
        return *this;
    }
    Smf& tempo(uint32_t us) {
        return bytes({0xFF, 0x51, 0x03, int(us >> 16), int(us >> 8 & 0xFF), int(us & 0xFF)});
    }
    // Has to be called explicitly: build adds no end event, which lets a test leave it out.
    Smf& end() { return bytes({0xFF, 0x2F, 0x00}); }
    std::vector<uint8_t> build() const {
        std::vector<uint8_t> f = {'M',
                                  'T',
                                  'h',
                                  'd',
                                  0,
                                  0,
                                  0,
                                  6,
                                  0,
                                  0,
                                  uint8_t(tracks_ >> 8),
                                  uint8_t(tracks_),
                                  uint8_t(division_ >> 8),
                                  uint8_t(division_)};
        uint32_t n = uint32_t(track_.size());
        for (uint8_t b : {'M', 'T', 'r', 'k'}) f.push_back(b);
        // The chunk length goes high byte first. With 14 bytes for the header chunk and 8 here,
        // the events start at offset 22.
        for (int s = 24; s >= 0; s -= 8) f.push_back(uint8_t(n >> s));
        f.insert(f.end(), track_.begin(), track_.end());
        return f;
    }

private:
    int division_, tracks_;
    std::vector<uint8_t> track_;
};

struct MusicRig {
    // The order matters: members are constructed in the order declared, and each of the later ones
    // takes references to earlier ones.
    platform::VirtualClock clock;
    platform::Machine machine{clock};
    chips::Pit8253 pit{machine};
    platform::TimeTrap trap{machine};
    RecordingFm fm{machine};
    playmus::PlayMus music{fm, trap};
    std::vector<uint8_t> tune;  // kept alive while it plays

    MusicRig() { machine.attach(0x40, 0x43, pit); }

    int16_t play(std::vector<uint8_t> file) {
        tune = std::move(file);
        music.musicInit(1);
        // Dropped after musicInit, so the log starts with the first call made by musicPlay.
        fm.calls.clear();
        return music.musicPlay(tune.data(), uint32_t(tune.size()));
    }
    // The game's side: time passes in small steps, with a pollPoint after each.
    void run(platform::Nanos duration, platform::Nanos step = platform::kMillisecond / 10) {
        // An event is served at the first pollPoint after it is due, so its recorded time can be
        // late by up to one step.
        platform::Nanos end = machine.now() + duration;
        while (machine.now() < end) {
            machine.advance(step);
            music.pollPoint();
        }
    }
    // Runs until the tune stops, at most limit.
    void runToEnd(platform::Nanos limit, platform::Nanos step = platform::kMillisecond) {
        platform::Nanos end = machine.now() + limit;
        // Reaching the limit is not reported, so callers check musicState afterwards.
        while (music.musicState() == 1 && machine.now() < end) {
            machine.advance(step);
            music.pollPoint();
        }
    }
    // The machine time of tick n of a tune started at `start` with divisor d.
    static platform::Nanos tickTime(platform::Nanos start, uint32_t d, int64_t n) {
        // Counted in whole timer clocks from the start, so rounding to nanoseconds does not add up
        // over many ticks.
        return chips::Pit8253::timeOfClock(chips::Pit8253::clocksAt(start) + n * d);
    }
};

}  // namespace musictest
