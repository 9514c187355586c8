// The window's sound through a desktop sound server, as most players hear it: a private
// PulseAudio server with a null sink at 44.1 or 48 kHz, whose monitor is recorded while the real
// audio device plays the emulated chip. The device must run at the server's own rate, so that
// the conversion from the chip's 49,716 Hz is ours (band-limited) and not the server's.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../harness/TempFolder.h"
#include "platform/chips/Mixer.h"
#include "platform/host/sdl/SdlAudio.h"
#include "platform/machine/Clock.h"
#include "tests/window/WindowRig.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using window_rig::haveProgram;

// A program started with a few variables of its own; output to a file.
pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const fs::path& output) {
    return window_rig::spawn(args, env, -1, output.string());
}
void end(pid_t pid) { window_rig::stop(pid); }

constexpr double kPi = 3.14159265358979323846;

std::string tail(const fs::path& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

// A PulseAudio server of the test's own, with nothing but a null sink at the given rate. Its
// runtime folder and home are private, so neither a player's server nor their settings are
// touched; it ends with the test.
class SoundServer {
public:
    SoundServer(const fs::path& folder, int rate) : folder_(folder) {
        fs::create_directories(folder / "run");
        fs::create_directories(folder / "home");
        socket_ = (folder / "run" / "native").string();
        env_ = {"XDG_RUNTIME_DIR=" + (folder / "run").string(), "HOME=" + (folder / "home").string(),
                "PULSE_SERVER=unix:" + socket_};
        pid_ = start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                      "--log-target=stderr", "-L",
                      "module-null-sink sink_name=speaker rate=" + std::to_string(rate) + " channels=1", "-L",
                      "module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
                     env_, folder / "server.log");
        // Up once the server answers; a server that cannot run here ends or never answers.
        const auto until = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (fs::exists(socket_) && run({"pactl", "info"})) {
                up_ = true;
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
    }
    ~SoundServer() { end(pid_); }
    bool up() const { return up_; }
    std::string why() const { return tail(folder_ / "server.log"); }
    const std::string& server() const { return env_[2]; }

    // A client of this server, run to its end; true on status 0.
    bool run(const std::vector<std::string>& args) const {
        const pid_t pid = start(args, env_, folder_ / "client.log");
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // A client that runs until end() is called on it.
    pid_t launch(const std::vector<std::string>& args, const fs::path& output) const {
        return start(args, env_, output);
    }

private:
    fs::path folder_;
    std::string socket_;
    std::vector<std::string> env_;
    pid_t pid_ = -1;
    bool up_ = false;
};

// The amplitude of the component at hz in samples at rate, under a Hann window.
double amplitudeAt(const std::vector<double>& s, double rate, double hz) {
    double re = 0, im = 0, weight = 0;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n - 1));
        const double phase = 2 * kPi * hz * double(i) / rate;
        re += w * s[i] * std::cos(phase);
        im += w * s[i] * std::sin(phase);
        weight += w;
    }
    return 2 * std::hypot(re, im) / weight;
}

// Channel 0 plays a pure sine (the carrier alone, its modulator silent) at fnum, block and
// multiple; its frequency is exactly fnum · 2^block · multiple · chip rate / 2^20.
void sine(Mixer& mixer, Nanos t, int channel, int fnum, int block, int multiple) {
    static constexpr uint8_t kSlot[] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    const uint8_t mod = kSlot[channel], car = uint8_t(mod + 3);
    const auto write = [&](int reg, int value) { mixer.oplWrite(t, uint8_t(reg), uint8_t(value)); };
    write(0x20 + mod, 0x20);
    write(0x20 + car, 0x20 | multiple);  // sustained, the multiple
    write(0x40 + mod, 0x3F);             // the modulator silent
    write(0x40 + car, 0x00);             // the carrier at full level
    write(0x60 + mod, 0xF0), write(0x60 + car, 0xF0);
    write(0x80 + mod, 0x00), write(0x80 + car, 0x00);
    write(0xC0 + channel, 0x00);
    write(0xA0 + channel, fnum & 0xFF);
    write(0xB0 + channel, 0x20 | block << 2 | fnum >> 8);
}

double chipHz(int fnum, int block, int multiple) {
    return double(fnum) * double(1 << block) * multiple * Mixer::kSampleRate / double(1 << 20);
}

TEST(SoundServer, AToneAboveTheDevicesNyquistFrequencyLeavesNoAudibleAlias) {
    for (const char* tool : {"pulseaudio", "pactl", "parec"})
        if (!haveProgram(tool))
            GTEST_SKIP() << "needs " << tool << " (apt-get install pulseaudio pulseaudio-utils)";
    // 24,494 Hz, just below the chip's Nyquist frequency, and 3,034 Hz at the same level as
    // the measure of what comes through.
    const int highFnum = 1009, highBlock = 7, highMultiple = 4;
    const int lowFnum = 1000, lowBlock = 4, lowMultiple = 4;
    const double high = chipHz(highFnum, highBlock, highMultiple),
                 low = chipHz(lowFnum, lowBlock, lowMultiple);

    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz server");
        const fs::path folder = testing_support::freshFolder("pulse" + std::to_string(rate));
        SoundServer server(folder, rate);
        if (!server.up()) GTEST_SKIP() << "PulseAudio does not run here: " << server.why();

        const fs::path raw = folder / "speaker.raw";
        const pid_t recorder =
            server.launch({"sh", "-c",
                           "exec parec --device=speaker.monitor --format=s16le --channels=1 --rate=" +
                               std::to_string(rate) + " > " + raw.string()},
                          folder / "parec.log");
        for (int i = 0; i < 300 && !server.run({"sh", "-c", "pactl list short source-outputs | grep -q ."});
             ++i)
            std::this_thread::sleep_for(20ms);  // recording before anything plays
        setenv("PULSE_SERVER", server.server().substr(std::string("PULSE_SERVER=").size()).c_str(), 1);
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        {
            Mixer mixer;
            RealClock clock;
            std::string error;
            auto audio = SdlAudio::open(mixer, clock, {}, &error);
            ASSERT_TRUE(audio) << error;
            EXPECT_EQ(audio->rate(), rate) << "the device runs at the server's rate";
            EXPECT_TRUE(audio->resampling());
            sine(mixer, clock.now(), 0, highFnum, highBlock, highMultiple);
            sine(mixer, clock.now(), 1, lowFnum, lowBlock, lowMultiple);
            for (Nanos t = clock.now(); t < 3 * kSecond; t += kMillisecond) clock.sleepUntil(t);
        }
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("PULSE_SERVER");
        std::this_thread::sleep_for(300ms);  // the stream's end reaches the monitor
        end(recorder);

        std::ifstream in(raw, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<double> samples;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            samples.push_back(double(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)));
        // The loudest second of the recording: where both tones play.
        const size_t window = size_t(rate) / 2;
        ASSERT_GT(samples.size(), 2 * window) << tail(folder / "parec.log");
        size_t best = 0;
        double bestEnergy = -1;
        for (size_t at = 0; at + window <= samples.size(); at += window / 4) {
            double e = 0;
            for (size_t i = at; i < at + window; ++i) e += samples[i] * samples[i];
            if (e > bestEnergy) bestEnergy = e, best = at;
        }
        const std::vector<double> heard(samples.begin() + long(best), samples.begin() + long(best + window));
        const double through = amplitudeAt(heard, rate, low);
        const double alias = amplitudeAt(heard, rate, rate - high);
        ASSERT_GT(through, 1000.0) << "the in-band tone is heard";
        EXPECT_LT(20 * std::log10(alias / through), -70.0)
            << "the alias of " << high << " Hz at " << rate - high << " Hz";
    }
}

// Through a long silence the device is closed (a silent stream still costs a sound server), and
// the next note opens it again and is heard.
TEST(SoundDevice, RestsThroughALongSilenceAndWakesForTheNextNote) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    Mixer mixer;
    RealClock clock;
    std::atomic<size_t> heard = 0;
    SdlAudioOptions options;
    options.tap = [&](const int16_t* s, size_t n, uint64_t, Nanos) {
        for (size_t i = 0; i < n; ++i) heard += s[i] != 0;
    };
    std::string error;
    auto audio = SdlAudio::open(mixer, clock, options, &error);
    ASSERT_TRUE(audio) << error;
    const auto waitFor = [&](auto done) {
        for (Nanos t = clock.now(); !done() && t < clock.now() + 30 * kSecond; t += kMillisecond) {
            audio->restIfLongSilent();
            clock.sleepUntil(t);
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return audio->resting(); })) << "the device rests";
    EXPECT_GT(clock.now(), SdlAudio::kRestAfter / 2) << "only after a long silence";
    sine(mixer, clock.now(), 0, 1000, 4, 1);
    EXPECT_FALSE(audio->resting()) << "the note opens the device";
    EXPECT_TRUE(waitFor([&] { return heard > 1000; })) << "and is heard";
    EXPECT_FALSE(audio->resting());
    audio.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
}  // namespace platform
