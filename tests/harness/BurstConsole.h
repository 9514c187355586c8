#pragma once
// Keys typed ahead: bursts of keys, each burst entering the keyboard buffer all at once (as fast
// fingers or a held key fill it), the next one when the typist's rule allows the next key. A
// burst longer than the BIOS buffer loses the keys that find it full.
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/TraceWriter.h"
#include "platform/host/Typist.h"
#include "platform/pc/Pc.h"
#include "space4/Game.h"
#include "../harness/TempFolder.h"

namespace testing_support {

using Bursts = std::deque<std::vector<std::string>>;

class BurstConsole final : public platform::Console {
public:
    explicit BurstConsole(Bursts bursts) : bursts_(std::move(bursts)) {}
    void present(const platform::Frame&, platform::Nanos) override {}
    void pollKeyboard(platform::KeyBuffer& buffer, const platform::Frame&, platform::Nanos now) override {
        if (!buffer.empty() || !rule_.mayType(now)) return;
        if (bursts_.empty()) throw platform::EndOfRun{"script"};
        for (const std::string& key : bursts_.front()) buffer.push(key);
        bursts_.pop_front();
    }
    void keyTaken(const std::string&, platform::Nanos) override { rule_.keyTaken(); }
    void textOut(std::string_view) override {}

private:
    Bursts bursts_;
    platform::TypistRule rule_;
};

// The cursor keys as the keyboard delivers them: a zero character and the scan code.
inline const std::string kLeftKey = {'\0', char(75)}, kRightKey = {'\0', char(77)};

// A game without a sound card, played by bursts until they are used up: the whole program, or
// one routine of it.
struct BurstRun {
    std::vector<std::string> lines;  // the trace
    space4::GameState state;         // as the run left it
    std::filesystem::path driveC;

    // Index of the first trace line equal to line at or after from; lines.size() when none.
    size_t at(const std::string& line, size_t from = 0) const {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line) return i;
        return lines.size();
    }
};

inline BurstRun playBursts(Bursts bursts, uint32_t seed = 1, std::filesystem::path driveC = {},
                           const std::function<void(space4::Game&)>& routine = {}) {
    BurstRun r;
    r.driveC = driveC.empty() ? freshFolder("bursts") : driveC;
    BurstConsole console(std::move(bursts));
    platform::TraceWriter trace;
    trace.recordInto(&r.lines);
    platform::VirtualClock clock;
    platform::PcConfig config;
    config.dataDir = SPACE4_DATA_DIR_FOR_TESTS;
    config.driveC = r.driveC;
    config.soundHardware = false;
    platform::Pc pc(clock, console, trace, config);
    space4::Game game(pc, {seed});
    try {
        if (routine) routine(game);
        else game.run();
    } catch (const platform::EndOfRun&) {
    } catch (const space4::ProgramEnd&) {}
    r.state = game.state;
    return r;
}

}  // namespace testing_support
