#pragma once
// The register writes of one of the game's tunes as the game makes them: the tune played
// through the game's own sequencer and FM layer on a machine of its own in virtual time, each
// write stamped with the sample of the chip's output stream (at its 49,716 Hz) that it lands
// before.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "fmaccess/FmAccess.h"
#include "platform/chips/Mixer.h"
#include "platform/pc/Pc.h"
#include "playmus/PlayMus.h"

namespace tune_writes {

struct RegWrite {
    int64_t sample;
    uint8_t reg, value;
};

struct Tune {
    std::vector<RegWrite> writes;  // in time order, from the chip's reset
    int64_t samples = 0;           // to a second after the tune's end
};

class SilentConsole final : public platform::Console {
public:
    void present(const platform::Frame&, platform::Nanos) override {}
    void pollKeyboard(platform::KeyBuffer&, const platform::Frame&, platform::Nanos) override {}
    void textOut(std::string_view) override {}
};

// Empty (no writes, no samples) when the file cannot be read or the sequencer will not play it;
// a tune that runs on is cut at two minutes.
inline Tune play(const std::filesystem::path& path) {
    constexpr int64_t kRate = 49716;
    Tune tune;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::VirtualClock clock;
    platform::Mixer mixer;
    SilentConsole console;
    platform::Trace trace;
    platform::PcConfig config;
    config.mixer = &mixer;
    platform::Pc pc(clock, console, trace, config);
    const platform::Nanos start = pc.machine.now();
    mixer.setOplTap([&](platform::Nanos t, uint8_t reg, uint8_t value) {
        tune.writes.push_back({(t - start) * kRate / platform::kSecond, reg, value});
    });
    fmaccess::FmAccess fm(pc.fmMusic);
    playmus::PlayMus music(fm, pc.timeTrap);
    if (bytes.empty() || music.musicInit(1) != 0) return {};
    const uint32_t address = pc.machine.allocate(uint32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), pc.machine.memory() + address);
    music.musicPlay(pc.machine.memory() + address, uint32_t(bytes.size()));
    const platform::Nanos limit = start + 120 * platform::kSecond;
    while (music.musicState() != 0 && pc.machine.now() < limit) {
        pc.machine.advance(platform::kMillisecond / 2);
        music.pollPoint();
    }
    music.stopMusic();
    tune.samples = (pc.machine.now() + platform::kSecond - start) * kRate / platform::kSecond;
    std::stable_sort(tune.writes.begin(), tune.writes.end(),
                     [](const RegWrite& a, const RegWrite& b) { return a.sample < b.sample; });
    return tune;
}

}  // namespace tune_writes
