// space4-playtune: plays a .mdi tune or a .voc recording on the emulated machine, through the
// same timer, FM chip, FM layer, sequencer, Sound Blaster and voice player as the game.
//
//   space4-playtune FILE.mdi|FILE.voc --wav OUT.wav [--seconds N]   render into a WAV file
//   space4-playtune FILE.mdi|FILE.voc [--seconds N]                 play on the audio device
//
// Rendering runs on a virtual clock, so it takes far less time than playing. Either way it
// stops a second after the sound ends, or after N seconds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fmaccess/FmAccess.h"
#include "platform/chips/Mixer.h"
#include "platform/host/Wav.h"
#include "platform/pc/Pc.h"
#include "playmus/PlayMus.h"
#include "playvoc/PlayVoc.h"
#if SPACE4_HAVE_SDL
#include "platform/host/sdl/SdlAudio.h"
#endif

namespace {

constexpr uint32_t kMaxTuneBytes = 65520;
// The game looks in on the music at least this often while it waits for keys.
constexpr platform::Nanos kPollStep = platform::kMillisecond / 2;
constexpr platform::Nanos kTail = platform::kSecond;  // the last notes' release

// No screen and no keyboard: only the sound hardware is used.
class SilentConsole final : public platform::Console {
public:
    void present(const platform::Frame&, platform::Nanos) override {}
    void pollKeyboard(platform::KeyBuffer&, const platform::Frame&, platform::Nanos) override {}
    void textOut(std::string_view) override {}
};

int usage() {
    std::cerr << "usage: space4-playtune FILE.mdi|FILE.voc [--wav OUT.wav] [--seconds N]\n";
    return 2;
}

bool endsWith(std::string s, const std::string& tail) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path, wavPath;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--wav" && i + 1 < argc) wavPath = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && path.empty()) path = arg;
        else return usage();
    }
    if (path.empty()) return usage();
    const bool isVoice = endsWith(path, ".voc");

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot open\n";
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || (!isVoice && bytes.size() > kMaxTuneBytes) || bytes.size() > (768u << 10)) {
        std::cerr << path << ": " << bytes.size()
                  << " bytes; a tune holds 1 to 65,520, a recording up to 768 KB\n";
        return 1;
    }

    // The machine: a virtual clock to render, the real one to play.
    const bool render = !wavPath.empty();
    std::unique_ptr<platform::Clock> clock;
    if (render) clock = std::make_unique<platform::VirtualClock>();
    else clock = std::make_unique<platform::RealClock>();
    platform::Mixer mixer;
#if SPACE4_HAVE_SDL
    std::unique_ptr<platform::SdlAudio> audio;
    if (!render) {
        std::string error;
        audio = platform::SdlAudio::open(mixer, *clock, {}, &error);
        if (!audio) {
            std::cerr << "no audio device: " << error << "\n";
            return 1;
        }
    }
#else
    if (!render) {
        std::cerr << "built without an audio device: use --wav\n";
        return 1;
    }
#endif
    SilentConsole console;
    platform::Trace trace;
    platform::PcConfig config;
    config.mixer = &mixer;
    platform::Pc pc(*clock, console, trace, config);
    fmaccess::FmAccess fm(pc.fmMusic);
    playmus::PlayMus music(fm, pc.timeTrap);
    playvoc::PlayVoc voice(pc.sbVoc, pc.machine.memory());

    if (music.musicInit(1) != 0) {
        std::cerr << "the FM chip does not answer\n";
        return 1;
    }
    int16_t port = -1, irq = -1;
    if (isVoice && voice.voiceInit(port, irq, 1) != 0) {
        std::cerr << "no Sound Blaster answers\n";
        return 1;
    }
    const uint32_t address = pc.machine.allocate(uint32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), pc.machine.memory() + address);

    const platform::Nanos start = pc.machine.now();
    auto playing = [&] {
        int16_t x = 0, rate = 0;
        return isVoice ? pc.sbVoc.dspStatus(x, rate) != 0 : music.musicState() != 0;
    };
    if (isVoice) voice.voicePlayBuffer(address);
    else if (music.musicPlay(pc.machine.memory() + address, uint32_t(bytes.size())) == 0)
        std::cerr << path << ": refused, or over at once\n";

    platform::WavWriter wav;
    std::string error;
    if (render && !wav.open(wavPath, uint32_t(std::lround(platform::Mixer::kSampleRate)), &error)) {
        std::cerr << wavPath << ": " << error << "\n";
        return 1;
    }
    std::vector<int16_t> samples;
    int peak = 0;
    double energy = 0;
    uint64_t count = 0;
    const platform::Nanos limit =
        seconds > 0 ? start + platform::Nanos(seconds * platform::kSecond) : platform::kNever;
    platform::Nanos ended = playing() ? platform::kNever : pc.machine.now();
    for (;;) {
        const platform::Nanos now = pc.machine.now();
        if (now >= limit || (ended != platform::kNever && now >= ended + kTail)) break;
        pc.machine.advance(kPollStep);
        music.pollPoint();
        if (render) {
            samples.clear();
            mixer.renderUntil(pc.machine.now(), samples);
            for (int16_t s : samples) {
                peak = std::max(peak, std::abs(int(s)));
                energy += double(s) * s;
            }
            count += samples.size();
            wav.write(samples.data(), samples.size());
        }
        if (ended == platform::kNever && !playing()) ended = pc.machine.now();
    }
    voice.voiceStop();
    music.stopMusic();

    const double length =
        double((ended == platform::kNever ? pc.machine.now() : ended) - start) / platform::kSecond;
    std::printf("%s: %s %.2f s", path.c_str(), ended == platform::kNever ? "still playing after" : "sound",
                length);
    if (render)
        std::printf(", %llu samples, peak %d, rms %.0f", (unsigned long long)count, peak,
                    count ? std::sqrt(energy / double(count)) : 0.0);
    std::printf("\n");
    return 0;
}
