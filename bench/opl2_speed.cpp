// Rendering speed of our OPL2 against libadplug's emulators, stream by stream: nine melodic
// channels, six with the rhythm section, sustained notes, the game's own tunes as the sequencer
// plays them, and silence.
//
// The emulators take turns run by run (the order rotating), so that a busy machine slows them
// alike; each run's time ratio other / ours is one pair, and the median of the pairs and their
// spread (lowest to highest) are printed. Exits with 1 when a goal is missed:
//   nine channels: at least twice as fast as MAME's fmopl;
//   every stream that sounds: at least ten times as fast as Nuked OPL3 (in OPL2 mode);
//   silence: at least as fast as the faster of Ken Silverman's and Woody's.
// Then the game's tunes once more through the whole mixer (chip, DAC channel, output stage), as
// the audio thread asks for them, in ns per output sample. With --mixer-only only that line is
// measured, so that two builds can be compared run against run (bench/opl2_speed_paired.sh).
#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/TuneWrites.h"
#include "platform/chips/Opl2.h"

namespace {

constexpr int kRate = 49716;
constexpr int kBlock = 512;  // samples rendered between register writes, at most
constexpr int kRuns = 7;

struct RegWrite {
    int64_t sample;
    uint8_t reg, value;
};

struct Stream {
    std::string name;
    std::vector<RegWrite> writes;
    int64_t samples = 0;
};

constexpr uint8_t OperatorOffsetTable[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

void sortByTime(std::vector<RegWrite>& s) {
    std::stable_sort(s.begin(), s.end(),
                     [](const RegWrite& a, const RegWrite& b) { return a.sample < b.sample; });
}

// Instruments that vary in waveform, feedback, connection, vibrato and tremolo; hold sets EGT so
// that notes stay at their sustain level.
void patchEveryChannel(std::vector<RegWrite>& s, bool hold) {
    s.push_back({0, 0x01, 0x20});
    s.push_back({0, 0xBD, 0xC0});
    for (int ch = 0; ch < 9; ++ch) {
        for (int w = 0; w < 2; ++w) {
            uint8_t o = uint8_t(OperatorOffsetTable[ch] + 3 * w);
            uint8_t egt = hold ? 0x20 : 0x00;
            s.push_back({0, uint8_t(0x20 + o),
                         uint8_t(egt | (ch & 1 ? 0x40 : 0) | (ch % 3 == 0 ? 0x80 : 0) | (1 + w + ch % 2))});
            s.push_back({0, uint8_t(0x40 + o), uint8_t(w ? 0x00 : 0x10 + ch)});
            s.push_back({0, uint8_t(0x60 + o), uint8_t(0xF0 | (2 + ch % 5))});
            s.push_back({0, uint8_t(0x80 + o), uint8_t(0x40 | (4 + ch % 6))});
            s.push_back({0, uint8_t(0xE0 + o), uint8_t((ch + w) & 3)});
        }
        s.push_back({0, uint8_t(0xC0 + ch), uint8_t(((ch % 8) << 1) | (ch == 4 ? 1 : 0))});
    }
}

// Eighth notes at 120 bpm with rests on the melodic channels; with rhythm, six of them and the
// drums.
Stream eighthNotes(const char* name, bool rhythm, int64_t samples) {
    Stream st{name, {}, samples};
    auto& s = st.writes;
    patchEveryChannel(s, false);
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const int64_t eighth = kRate / 4;
    if (rhythm) s.push_back({0, 0xBD, 0xE0});
    for (int64_t t = 0, step = 0; t < samples; t += eighth, ++step) {
        for (int ch = 0; ch < (rhythm ? 6 : 9); ++ch) {
            if (rnd(4) == 0) continue;
            int fnum = 0x157 + int(rnd(0x150));
            int block = 2 + int(rnd(4));
            s.push_back({t, uint8_t(0xB0 + ch), uint8_t((block << 2) | (fnum >> 8))});  // off
            s.push_back({t + 40, uint8_t(0xA0 + ch), uint8_t(fnum & 0xFF)});
            s.push_back({t + 40, uint8_t(0xB0 + ch), uint8_t(0x20 | (block << 2) | (fnum >> 8))});
        }
        if (rhythm) {
            uint8_t drums = uint8_t(0xE0 | (step % 2 == 0 ? 0x10 : 0x08) | 0x01 | (step % 4 == 3 ? 0x02 : 0));
            s.push_back({t, 0xBD, 0xE0});
            s.push_back({t + 40, 0xBD, drums});
        }
    }
    sortByTime(s);
    return st;
}

// A chord on all nine channels, keyed once and held.
Stream sustainedNotes(int64_t samples) {
    Stream st{"sustained notes", {}, samples};
    patchEveryChannel(st.writes, true);
    for (int ch = 0; ch < 9; ++ch) {
        int fnum = 0x200 + 23 * ch;
        st.writes.push_back({0, uint8_t(0xA0 + ch), uint8_t(fnum & 0xFF)});
        st.writes.push_back({0, uint8_t(0xB0 + ch), uint8_t(0x20 | (3 + ch % 3) << 2 | fnum >> 8)});
    }
    return st;
}

// The register writes of every tune of the game played through the game's own sequencer and
// FM layer, one after another, each from its chip reset to a second after its end.
Stream gameTunes() {
    Stream st{"game tunes", {}, 0};
    const std::filesystem::path data = SPACE4_DATA_DIR_FOR_TESTS;
    std::vector<std::filesystem::path> tunes;
    for (const auto& entry : std::filesystem::directory_iterator(data))
        if (entry.path().extension() == ".mdi") tunes.push_back(entry.path());
    std::sort(tunes.begin(), tunes.end());
    for (const auto& path : tunes) {
        const tune_writes::Tune tune = tune_writes::play(path);
        for (const auto& w : tune.writes) st.writes.push_back({st.samples + w.sample, w.reg, w.value});
        st.samples += tune.samples;
    }
    sortByTime(st.writes);
    return st;
}

using Render = std::function<void(int16_t*, int)>;
using Write = std::function<void(uint8_t, uint8_t)>;

// Seconds to render the whole stream.
double timeRun(const Stream& stream, const Write& write, const Render& render) {
    std::vector<int16_t> buf(kBlock);
    auto start = std::chrono::steady_clock::now();
    size_t next = 0;
    int64_t checksum = 0;
    for (int64_t pos = 0; pos < stream.samples;) {
        while (next < stream.writes.size() && stream.writes[next].sample <= pos) {
            write(stream.writes[next].reg, stream.writes[next].value);
            ++next;
        }
        int64_t until = next < stream.writes.size() ? std::min(stream.samples, stream.writes[next].sample)
                                                    : stream.samples;
        int n = int(std::min<int64_t>(until - pos, kBlock));
        render(buf.data(), n);
        checksum += buf[0];
        pos += n;
    }
    auto end = std::chrono::steady_clock::now();
    volatile int64_t sink = checksum;
    (void)sink;
    return std::chrono::duration<double>(end - start).count();
}

// Makes a fresh emulator for one run: sets w and r, returns what owns the emulator.
using Setup = std::function<std::shared_ptr<void>(Write&, Render&)>;

struct Contender {
    const char* name;
    Setup setup;
};

template <class Emu>
Contender adplug(const char* name) {
    return {name, [](Write& w, Render& r) {
                auto opl = std::make_shared<Emu>(kRate, true, false);
                opl->init();
                w = [opl](uint8_t reg, uint8_t v) { opl->write(reg, v); };
                r = [opl](int16_t* out, int n) { opl->update(out, n); };
                return std::shared_ptr<void>(opl);
            }};
}

std::vector<Contender> contenders() {
    std::vector<Contender> c;
    c.push_back({"ours", [](Write& w, Render& r) {
                     auto chip = std::make_shared<chips::Opl2>();
                     w = [chip](uint8_t reg, uint8_t v) { chip->write(reg, v); };
                     r = [chip](int16_t* out, int n) { chip->generate(out, size_t(n)); };
                     return std::shared_ptr<void>(chip);
                 }});
    c.push_back({"Nuked OPL3", [](Write& w, Render& r) {
                     auto opl = std::make_shared<CNemuopl>(kRate);
                     auto stereo = std::make_shared<std::vector<short>>(2 * kBlock);
                     opl->init();
                     w = [opl](uint8_t reg, uint8_t v) { opl->write(reg, v); };
                     r = [opl, stereo](int16_t* out, int n) {
                         opl->update(stereo->data(), n);
                         for (int i = 0; i < n; ++i) out[i] = (*stereo)[size_t(2 * i)];
                     };
                     return std::shared_ptr<void>(opl);
                 }});
    c.push_back(adplug<CEmuopl>("MAME fmopl"));
    c.push_back(adplug<CKemuopl>("Ken Silverman"));
    c.push_back(adplug<CWemuopl>("Woody"));
    return c;
}

// Seconds to play the stream through a fresh mixer. Each change is handed in, stamped with its
// machine time, a little before the block that plays it, as the game thread runs ahead of the
// audio thread; blocks are the resampler's 256 frames.
struct MixerRun {
    double seconds;
    uint64_t hash;  // every output sample weighted by its position: builds that agree sound alike
};

MixerRun timeMixerRun(const Stream& stream) {
    constexpr size_t kAudioBlock = 256;
    platform::Mixer mixer;
    std::vector<int16_t> buf(kAudioBlock);
    auto stamp = [](int64_t sample) { return platform::Nanos(sample * platform::kSecond / kRate); };
    auto start = std::chrono::steady_clock::now();
    size_t next = 0;
    uint64_t hash = 0;
    for (int64_t pos = 0; pos < stream.samples; pos += int64_t(kAudioBlock)) {
        while (next < stream.writes.size() && stream.writes[next].sample < pos + 2 * int64_t(kAudioBlock)) {
            const RegWrite& w = stream.writes[next++];
            mixer.oplWrite(stamp(w.sample), w.reg, w.value);
        }
        mixer.render(buf.data(), kAudioBlock);
        for (size_t i = 0; i < kAudioBlock; ++i)
            hash += uint64_t(uint16_t(buf[i])) * uint64_t(pos + int64_t(i) + 1);
    }
    auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(), hash};
}

enum Index { kOurs, kNuked, kMame, kKen, kWoody, kContenders };

struct Spread {
    double median, low, high;
};

Spread spreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

// The game's tunes through chip and mixer: the median of the runs, in ns per output sample.
void reportMixer(const Stream& tunes) {
    std::vector<double> runs;
    uint64_t hash = 0;
    for (int run = 0; run < kRuns; ++run) {
        MixerRun r = timeMixerRun(tunes);
        runs.push_back(r.seconds);
        hash = r.hash;
    }
    std::printf("game tunes, chip + mixer: %.2f ns per sample (output %016llx)\n",
                spreadOf(runs).median / double(tunes.samples) * 1e9, (unsigned long long)hash);
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--mixer-only") {
        reportMixer(gameTunes());
        return 0;
    }
    const int64_t minute = 60LL * kRate;
    std::vector<Stream> streams = {eighthNotes("nine channels", false, minute / 2),
                                   eighthNotes("rhythm", true, minute / 2), sustainedNotes(minute / 2),
                                   gameTunes(), Stream{"silence", {}, minute / 2}};
    const std::vector<Contender> emus = contenders();

    // seconds[stream][emulator][run]
    std::vector<std::vector<std::vector<double>>> seconds(streams.size(),
                                                          std::vector<std::vector<double>>(emus.size()));
    for (int run = 0; run < kRuns; ++run)
        for (size_t s = 0; s < streams.size(); ++s)
            for (size_t k = 0; k < emus.size(); ++k) {
                const Contender& c = emus[(k + size_t(run)) % emus.size()];
                Write w;
                Render r;
                auto keep = c.setup(w, r);
                seconds[s][size_t(&c - emus.data())].push_back(timeRun(streams[s], w, r));
            }

    bool ok = true;
    std::printf("%d paired runs per stream; 'x' = that emulator's time / ours (median, low-high)\n", kRuns);
    std::printf("%-16s %9s %9s", "stream", "samples", "ours ns");
    for (size_t k = 1; k < emus.size(); ++k) std::printf(" %22s", emus[k].name);
    std::printf("\n");
    for (size_t s = 0; s < streams.size(); ++s) {
        const Stream& st = streams[s];
        std::vector<Spread> ratio(emus.size());
        for (size_t k = 1; k < emus.size(); ++k) {
            std::vector<double> pairs;
            for (int run = 0; run < kRuns; ++run)
                pairs.push_back(seconds[s][k][size_t(run)] / seconds[s][kOurs][size_t(run)]);
            ratio[k] = spreadOf(pairs);
        }
        double oursNs = spreadOf(seconds[s][kOurs]).median / double(st.samples) * 1e9;
        std::printf("%-16s %9lld %9.2f", st.name.c_str(), (long long)st.samples, oursNs);
        for (size_t k = 1; k < emus.size(); ++k)
            std::printf("    %6.2fx (%5.2f-%5.2f)", ratio[k].median, ratio[k].low, ratio[k].high);
        std::printf("\n");

        auto goal = [&](bool met, const char* what, double figure, double target) {
            std::printf("    %-44s %6.2f (goal %.0f): %s\n", what, figure, target, met ? "met" : "NOT MET");
            ok = ok && met;
        };
        const bool silent = st.writes.empty();
        if (silent) {
            double vsFaster = std::min(ratio[kKen].median, ratio[kWoody].median);
            goal(vsFaster >= 1, "against the faster of Ken's and Woody's", vsFaster, 1);
        } else {
            goal(ratio[kNuked].median >= 10, "against Nuked OPL3", ratio[kNuked].median, 10);
        }
        if (st.name == "nine channels")
            goal(ratio[kMame].median >= 2, "against MAME fmopl", ratio[kMame].median, 2);
    }
    const Stream& tunes = streams[3];
    reportMixer(tunes);
    std::printf("%s\n", ok ? "every goal met" : "a goal was missed");
    return ok ? 0 : 1;
}
