// space4-playtune: plays a .mdi tune on the emulated machine, through the same timer, FM chip,
// FM layer and sequencer as the game, and writes what the chip sounded as a WAV file.
//
//   space4-playtune FILE.mdi --wav OUT.wav [--seconds N]
//
// The tune runs in machine time (a virtual clock), so rendering takes far less than playing.
// It stops a second after the tune ends, or after N seconds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fmaccess/FmAccess.h"
#include "platform/chips/Mixer.h"
#include "platform/chips/Opl2Device.h"
#include "platform/chips/Pit8253.h"
#include "platform/kits/FmMusic.h"
#include "platform/kits/TimeTrap.h"
#include "platform/machine/Machine.h"
#include "playmus/PlayMus.h"

namespace {

constexpr uint32_t kMaxTuneBytes = 65520;
// The game looks in on the music at least this often while it waits for keys.
constexpr platform::Nanos kPollStep = platform::kMillisecond / 2;
constexpr platform::Nanos kTail = platform::kSecond;  // the last notes' release

void put16(std::ofstream& out, uint16_t v) {
    char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.write(b, 2);
}
void put32(std::ofstream& out, uint32_t v) {
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate) {
    std::ofstream out(path, std::ios::binary);
    uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    for (int16_t s : samples) put16(out, uint16_t(s));
    return bool(out);
}

int usage() {
    std::cerr << "usage: space4-playtune FILE.mdi --wav OUT.wav [--seconds N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string tunePath, wavPath;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--wav" && i + 1 < argc) wavPath = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && tunePath.empty()) tunePath = arg;
        else return usage();
    }
    if (tunePath.empty() || wavPath.empty()) return usage();

    std::ifstream in(tunePath, std::ios::binary);
    if (!in) {
        std::cerr << tunePath << ": cannot open\n";
        return 1;
    }
    std::vector<uint8_t> tune((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (tune.empty() || tune.size() > kMaxTuneBytes) {
        std::cerr << tunePath << ": " << tune.size() << " bytes; a tune holds 1 to 65,520\n";
        return 1;
    }

    platform::VirtualClock clock;
    platform::Machine machine(clock);
    chips::Pit8253 pit(machine);
    machine.attach(0x40, 0x43, pit);
    platform::Mixer mixer;
    chips::Opl2Device opl(machine, &mixer);
    machine.attach(0x388, 0x389, opl);
    platform::FmMusic kit(machine);
    fmaccess::FmAccess fm(kit);
    platform::TimeTrap trap(machine);
    playmus::PlayMus music(fm, trap);

    if (music.musicInit(1) != 0) {
        std::cerr << "the FM chip does not answer\n";
        return 1;
    }
    platform::Nanos start = machine.now();
    if (music.musicPlay(tune.data(), uint32_t(tune.size())) == 0)
        std::cerr << tunePath << ": refused, or over at once\n";

    std::vector<int16_t> samples;
    platform::Nanos limit = seconds > 0 ? start + platform::Nanos(seconds * platform::kSecond)
                                        : platform::kNever;
    platform::Nanos ended = music.musicState() == 0 ? machine.now() : platform::kNever;
    for (;;) {
        platform::Nanos now = machine.now();
        if (now >= limit) break;
        if (ended != platform::kNever && now >= ended + kTail) break;
        machine.advance(kPollStep);
        music.pollPoint();
        mixer.renderUntil(machine.now(), samples);
        if (ended == platform::kNever && music.musicState() == 0) ended = machine.now();
    }

    int peak = 0;
    double energy = 0;
    for (int16_t s : samples) {
        peak = std::max(peak, std::abs(int(s)));
        energy += double(s) * s;
    }
    double rms = samples.empty() ? 0 : std::sqrt(energy / double(samples.size()));
    if (ended != platform::kNever)
        std::printf("%s: tune %.2f s", tunePath.c_str(), double(ended - start) / platform::kSecond);
    else
        std::printf("%s: still playing after %.2f s", tunePath.c_str(),
                    double(machine.now() - start) / platform::kSecond);
    std::printf(", %zu samples, peak %d, rms %.0f\n", samples.size(), peak, rms);

    // The chip's rate is 49,715.9 Hz; a WAV header holds whole hertz.
    uint32_t rate = uint32_t(std::lround(platform::Mixer::kSampleRate));
    if (!writeWav(wavPath, samples, rate)) {
        std::cerr << wavPath << ": cannot write\n";
        return 1;
    }
    return 0;
}
