#pragma once
// A whole game on the headless host, with a watcher between the PC and the host: it sees every
// frame the screen shows, can press a key at a moment of its choosing (as a player does while
// the game is busy drawing), and notes every FM key-on and timer setting with its machine time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/chips/Pit8253.h"
#include "platform/host/HeadlessConsole.h"
#include "platform/host/KeyScript.h"
#include "platform/host/TraceWriter.h"
#include "platform/pc/Pc.h"
#include "space4/Game.h"
#include "tests/harness/TempFolder.h"

namespace timing_tests {

using platform::Frame;
using platform::Nanos;

// Forwards everything to the headless host and lets a test look on.
class WatchingConsole final : public platform::Console {
public:
    explicit WatchingConsole(platform::HeadlessConsole& host) : host_(host) {}

    std::function<void(const Frame&, Nanos)> onPresent;
    std::function<void(const Frame&)> onPoll;
    std::string pressNow;  // typed into the buffer at the next keyboard read, ahead of the script
    int keysTaken = 0;

    void present(const Frame& frame, Nanos now) override {
        host_.present(frame, now);
        if (onPresent) onPresent(*host_.lastPresented(), now);
    }
    void pollKeyboard(platform::KeyBuffer& buffer, const Frame& frame, Nanos now) override {
        if (onPoll) onPoll(frame);
        if (!pressNow.empty()) buffer.push(std::exchange(pressNow, {}));
        host_.pollKeyboard(buffer, frame, now);
    }
    void keyTaken(const std::string& key, Nanos now) override {
        ++keysTaken;
        host_.keyTaken(key, now);
    }
    void textOut(std::string_view text) override { host_.textOut(text); }

private:
    platform::HeadlessConsole& host_;
};

struct KeyOn {
    Nanos time;
    int voice;
    size_t traceLines;  // how many trace lines there were when it sounded
};

// A timer rate as TIMETRAP set it: channel 0 restarted at `time` with `divisor` input clocks.
struct TimerRate {
    Nanos time;
    uint32_t divisor;
};

// Follows the FM chip's key-ons and the timer's rates on a machine's port bus.
class PortLog {
public:
    PortLog(platform::Machine& machine, const std::vector<std::string>& trace)
        : machine_(machine), trace_(trace) {
        machine.setPortWatch([this](uint16_t port, uint8_t value) { watch(port, value); });
    }

    // How far a moment lies from the nearest tick of the timer rate then in force.
    Nanos offTickGrid(Nanos t) const {
        const TimerRate* rate = nullptr;
        for (const TimerRate& r : rates)
            if (r.time <= t) rate = &r;
        if (!rate) return platform::kNever;
        const int64_t start = chips::Pit8253::clocksAt(rate->time);
        const int64_t k = (chips::Pit8253::clocksAt(t) - start) / rate->divisor;
        const Nanos before = chips::Pit8253::timeOfClock(start + k * rate->divisor);
        const Nanos after = chips::Pit8253::timeOfClock(start + (k + 1) * rate->divisor);
        return std::min(t - before, after - t);
    }

    std::vector<KeyOn> keyOns;
    std::vector<TimerRate> rates;

private:
    void watch(uint16_t port, uint8_t value) {
        const Nanos now = machine_.now();
        if (port == 0x388) oplAddress_ = value;
        // B0h-B8h, bit 5: a melodic voice keyed on.
        if (port == 0x389 && oplAddress_ >= 0xB0 && oplAddress_ <= 0xB8 && (value & 0x20))
            keyOns.push_back({now, oplAddress_ - 0xB0, trace_.size()});
        // TIMETRAP sets a rate as channel 0, mode 3, then the divisor low and high.
        if (port == 0x43 && value == 0x36) pitBytes_ = 0, rateTime_ = now;
        if (port == 0x40 && pitBytes_ < 2) {
            divisor_ = pitBytes_ == 0 ? value : divisor_ | uint32_t(value) << 8;
            if (++pitBytes_ == 2) rates.push_back({rateTime_, divisor_ == 0 ? 65536u : divisor_});
        }
    }
    platform::Machine& machine_;
    const std::vector<std::string>& trace_;
    uint8_t oplAddress_ = 0;
    int pitBytes_ = 2;
    Nanos rateTime_ = 0;
    uint32_t divisor_ = 0;
};

class TimingRig {
public:
    explicit TimingRig(const std::string& keys, uint32_t seed = 1) {
        platform::ScriptError error;
        auto script = platform::KeyScript::read(keys, &error);
        if (!script) throw std::runtime_error("bad key script");
        host = std::make_unique<platform::HeadlessConsole>(script->reader());
        host->setEchoText(false);
        host->keepPresentedFrames();
        console = std::make_unique<WatchingConsole>(*host);
        trace.recordInto(&lines);
        platform::PcConfig config;
        config.dataDir = SPACE4_DATA_DIR_FOR_TESTS;
        config.driveC = testing_support::freshFolder("drive_c");
        pc = std::make_unique<platform::Pc>(clock, *console, trace, config);
        game = std::make_unique<space4::Game>(*pc, space4::GameOptions{seed});
        ports = std::make_unique<PortLog>(pc->machine, lines);
    }

    // The whole program until the script is used up; gives how the run ended.
    std::string runProgram() {
        try {
            game->run();
            return "returned";
        } catch (const platform::EndOfRun& e) {
            return e.reason;
        }
    }

    long find(const std::string& line) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line) return long(i);
        return -1;
    }

    platform::VirtualClock clock;
    std::unique_ptr<platform::HeadlessConsole> host;
    std::unique_ptr<WatchingConsole> console;
    std::vector<std::string> lines;
    platform::TraceWriter trace;
    std::unique_ptr<platform::Pc> pc;
    std::unique_ptr<space4::Game> game;
    std::unique_ptr<PortLog> ports;
};

}  // namespace timing_tests
