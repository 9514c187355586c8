// The sound path of the windowed host: how long a register write takes to be heard, and what
// playing music costs.
//
// Opens the default audio device; where none opens (no sound server, as on a build machine) it
// falls back to SDL's "disk" driver writing to /dev/null, which takes each buffer as the callback
// hands it over. Set SDL_AUDIODRIVER to choose another.
//
// Latency: an FM key-on written through the mixer at clock.now(), to the moment its first sound
// sample leaves the device buffer (the buffer's hand-over plus the samples ahead of it in the
// buffer, played at the device's rate). Target: at most 30 ms.
// CPU: the whole process (audio thread included) while a tune-like register stream plays on all
// nine channels, as CPU time over wall time. Target: at most 3 % of one core.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/chips/Mixer.h"
#include "platform/host/sdl/SdlAudio.h"

using namespace platform;

namespace {

constexpr Nanos kLatencyTarget = 30 * kMillisecond;
constexpr double kCpuTarget = 0.03;
constexpr int kOnsetThreshold = 256;  // well above silence, well below a note at full level

double ms(Nanos n) { return double(n) / double(kMillisecond); }

Nanos cpuTime() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ns = [](const timeval& t) { return Nanos(t.tv_sec) * kSecond + Nanos(t.tv_usec) * 1000; };
    return ns(u.ru_utime) + ns(u.ru_stime);
}

// Sine-like organ voice on channel ch: carrier at full level with instant attack, modulator
// silent, quick release.
void setUpVoice(Mixer& mixer, Nanos t, int ch) {
    static constexpr uint8_t kOperatorOffset[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    const uint8_t mod = kOperatorOffset[ch], car = uint8_t(mod + 3);
    mixer.oplWrite(t, 0x01, 0x20);  // waveform select on
    mixer.oplWrite(t, uint8_t(0x20 + mod), 0x21);
    mixer.oplWrite(t, uint8_t(0x40 + mod), 0x3F);
    mixer.oplWrite(t, uint8_t(0x60 + mod), 0xF0);
    mixer.oplWrite(t, uint8_t(0x80 + mod), 0x0F);
    mixer.oplWrite(t, uint8_t(0x20 + car), 0x21);  // sustained, multiple 1
    mixer.oplWrite(t, uint8_t(0x40 + car), 0x00);  // full level
    mixer.oplWrite(t, uint8_t(0x60 + car), 0xF0);  // attack 15: at once
    mixer.oplWrite(t, uint8_t(0x80 + car), 0x0F);  // sustain at the top, release 15
    mixer.oplWrite(t, uint8_t(0xC0 + ch), 0x00);
}

void keyOn(Mixer& mixer, Nanos t, int ch, int fnum, int block) {
    mixer.oplWrite(t, uint8_t(0xA0 + ch), uint8_t(fnum & 0xFF));
    mixer.oplWrite(t, uint8_t(0xB0 + ch), uint8_t(0x20 | (block << 2) | ((fnum >> 8) & 3)));
}

void keyOff(Mixer& mixer, Nanos t, int ch, int fnum, int block) {
    mixer.oplWrite(t, uint8_t(0xB0 + ch), uint8_t((block << 2) | ((fnum >> 8) & 3)));
}

// What the audio thread saw of one key-on.
struct Probe {
    std::mutex mutex;
    bool armed = false;
    Nanos writtenAt = 0;
    bool found = false;
    Nanos leaves = 0;      // when the onset sample leaves the device buffer
    Nanos handedAt = 0;    // when its buffer was handed to the device
    Nanos sampleTime = 0;  // the machine time the mixer gave the onset sample
};

}  // namespace

int main() {
    RealClock clock;
    Mixer mixer;
    Probe probe;

    SdlAudioOptions options;
    options.tap = [&](const int16_t* samples, size_t frames, uint64_t first, Nanos handedAt) {
        std::lock_guard lock(probe.mutex);
        if (!probe.armed || probe.found) return;
        for (size_t i = 0; i < frames; ++i) {
            if (std::abs(int(samples[i])) < kOnsetThreshold) continue;
            probe.found = true;
            probe.handedAt = handedAt;
            probe.leaves = handedAt + Nanos(std::llround(double(i) * kSecond / Mixer::kSampleRate));
            probe.sampleTime = mixer.timeOfSample(first + i);  // on the audio thread, as render
            return;
        }
    };

    std::string error;
    auto audio = SdlAudio::open(mixer, clock, options, &error);
    if (!audio && !std::getenv("SDL_AUDIODRIVER")) {
        std::fprintf(stderr, "no audio device (%s); using SDL's disk driver\n", error.c_str());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        audio = SdlAudio::open(mixer, clock, options, &error);
    }
    if (!audio) {
        std::fprintf(stderr, "bench_audio_latency: %s\n", error.c_str());
        return 2;
    }
    std::printf("driver %s, %d frames per callback, renderer lag %.1f ms\n", audio->driverName(),
                audio->bufferFrames(), ms(audio->latency()));

    // --- latency: key-ons at random moments against the callback's rhythm ---
    // Opening the device can take longer than the clock lets the wall run ahead of it: the
    // clock then takes the wall as its new base at its first wait. That wait comes first, and
    // the device's silent callbacks follow the new base, before anything is measured.
    clock.sleepUntil(clock.now() + 300 * kMillisecond);
    setUpVoice(mixer, clock.now(), 0);
    std::mt19937 random(4);
    std::vector<Nanos> latencies, handOvers, stampErrors;
    constexpr int kTrials = 40;
    for (int trial = 0; trial < kTrials; ++trial) {
        clock.sleepUntil(clock.now() + 60 * kMillisecond + Nanos(random() % 11000) * kMicrosecond);
        const Nanos t = clock.now();
        {
            std::lock_guard lock(probe.mutex);
            probe.armed = true;
            probe.found = false;
            probe.writtenAt = t;
        }
        keyOn(mixer, t, 0, 580, 6);  // about 1.76 kHz
        Nanos deadline = t + 500 * kMillisecond;
        bool found = false;
        while (clock.now() < deadline && !found) {
            clock.sleepUntil(clock.now() + 200 * kMicrosecond);
            std::lock_guard lock(probe.mutex);
            found = probe.found;
        }
        {
            std::lock_guard lock(probe.mutex);
            probe.armed = false;
            if (found) {
                latencies.push_back(probe.leaves - t);
                handOvers.push_back(probe.handedAt - t);
                stampErrors.push_back(probe.sampleTime - t);
            }
        }
        keyOff(mixer, clock.now(), 0, 580, 6);
    }
    if (latencies.empty()) {
        std::fprintf(stderr, "bench_audio_latency: no key-on was ever heard\n");
        return 1;
    }
    auto maxOf = [](const std::vector<Nanos>& v) { return *std::max_element(v.begin(), v.end()); };
    auto minOf = [](const std::vector<Nanos>& v) { return *std::min_element(v.begin(), v.end()); };
    auto meanOf = [](const std::vector<Nanos>& v) {
        Nanos s = 0;
        for (Nanos x : v) s += x;
        return s / Nanos(v.size());
    };
    std::printf("key-on heard in %zu of %d trials\n", latencies.size(), kTrials);
    std::printf("write to buffer handed over      min %6.2f  mean %6.2f  max %6.2f ms\n",
                ms(minOf(handOvers)), ms(meanOf(handOvers)), ms(maxOf(handOvers)));
    std::printf("write to sound leaving buffer    min %6.2f  mean %6.2f  max %6.2f ms (target <= %.0f)\n",
                ms(minOf(latencies)), ms(meanOf(latencies)), ms(maxOf(latencies)), ms(kLatencyTarget));
    std::printf("onset sample's time - write stamp  min %6.3f  max %6.3f ms (0: applied at its stamp)\n",
                ms(minOf(stampErrors)), ms(maxOf(stampErrors)));

    // --- CPU: a tune on all nine channels for a few seconds ---
    for (int ch = 0; ch < 9; ++ch) setUpVoice(mixer, clock.now(), ch);
    static constexpr int kScale[8] = {345, 387, 435, 460, 517, 580, 651, 690};
    constexpr Nanos kTick = kSecond / 70;  // a sequencer tick
    constexpr Nanos kPlay = 8 * kSecond;
    const Nanos wallStart = clock.now();
    const Nanos cpuStart = cpuTime();
    Nanos tick = wallStart;
    for (int n = 0; tick - wallStart < kPlay; ++n) {
        clock.sleepUntil(tick);
        const Nanos t = clock.now();
        if (n % 9 == 0) {  // a new chord every ninth tick: each channel re-struck
            for (int ch = 0; ch < 9; ++ch) {
                const int fnum = kScale[(n / 9 + ch * 3) % 8];
                const int block = 3 + ch % 3;
                keyOff(mixer, t, ch, fnum, block);
                keyOn(mixer, t, ch, fnum, block);
            }
        } else {
            const int ch = n % 9;  // and a little expression between
            mixer.oplWrite(t, uint8_t(0x43 + (ch / 3) * 8 + ch % 3), uint8_t((n * 5) % 24));
        }
        tick += kTick;
    }
    const double wall = double(clock.now() - wallStart);
    const double cpu = double(cpuTime() - cpuStart);
    const double share = cpu / wall;
    std::printf("CPU while music plays            %6.2f %% of one core (target <= %.0f %%)\n", 100.0 * share,
                100.0 * kCpuTarget);

    const bool pass =
        maxOf(latencies) <= kLatencyTarget && share <= kCpuTarget && latencies.size() == size_t(kTrials);
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
