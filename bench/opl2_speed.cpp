// Rendering speed of our OPL2 against libadplug's emulators on one register stream: a minute
// of music on all nine channels, then with the rhythm section, every operator feature in use.
//
// Prints samples per second for each and the ratios to the die-modelled Nuked OPL3 (run in
// OPL2 mode). Exits with 1 when ours is not at least 3 times as fast as Nuked.
#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/chips/Opl2.h"

namespace {

constexpr int kRate = 49716;
constexpr int64_t kSamples = 60LL * kRate;  // one minute
constexpr int kBlock = 512;                  // samples rendered between register writes, at most

struct RegWrite {
    int64_t sample;
    uint8_t reg, value;
};

constexpr uint8_t OperatorOffsetTable[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// A deterministic tune: eighth notes at 120 bpm on every channel, instruments that vary in
// waveform, feedback, connection, vibrato and tremolo; the second half in rhythm mode.
std::vector<RegWrite> makeStream() {
    std::vector<RegWrite> s;
    s.push_back({0, 0x01, 0x20});
    s.push_back({0, 0xBD, 0xC0});
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int ch = 0; ch < 9; ++ch) {
        for (int w = 0; w < 2; ++w) {
            uint8_t o = uint8_t(OperatorOffsetTable[ch] + 3 * w);
            s.push_back({0, uint8_t(0x20 + o), uint8_t(0x20 | (ch & 1 ? 0x40 : 0) | (ch % 3 == 0 ? 0x80 : 0) | (1 + w + ch % 2))});
            s.push_back({0, uint8_t(0x40 + o), uint8_t(w ? 0x00 : 0x10 + ch)});
            s.push_back({0, uint8_t(0x60 + o), uint8_t(0xF0 | (2 + ch % 5))});
            s.push_back({0, uint8_t(0x80 + o), uint8_t(0x40 | (4 + ch % 6))});
            s.push_back({0, uint8_t(0xE0 + o), uint8_t((ch + w) & 3)});
        }
        s.push_back({0, uint8_t(0xC0 + ch), uint8_t(((ch % 8) << 1) | (ch == 4 ? 1 : 0))});
    }
    const int64_t eighth = kRate / 4;
    for (int64_t t = 0, step = 0; t < kSamples; t += eighth, ++step) {
        bool rhythm = t >= kSamples / 2;
        int melodic = rhythm ? 6 : 9;
        if (rhythm && t < kSamples / 2 + eighth) s.push_back({t, 0xBD, 0xE0});
        for (int ch = 0; ch < melodic; ++ch) {
            if (rnd(4) == 0) continue;  // rests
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
    std::stable_sort(s.begin(), s.end(), [](const RegWrite& a, const RegWrite& b) { return a.sample < b.sample; });
    return s;
}

using Render = std::function<void(int16_t*, int)>;
using Write = std::function<void(uint8_t, uint8_t)>;

// Seconds to render the whole stream.
double timeRun(const std::vector<RegWrite>& stream, const Write& write, const Render& render) {
    std::vector<int16_t> buf(kBlock);
    auto start = std::chrono::steady_clock::now();
    size_t next = 0;
    int64_t checksum = 0;
    for (int64_t pos = 0; pos < kSamples;) {
        while (next < stream.size() && stream[next].sample <= pos) {
            write(stream[next].reg, stream[next].value);
            ++next;
        }
        int64_t until = next < stream.size() ? std::min(kSamples, stream[next].sample) : kSamples;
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
    double best = 1e9;  // seconds, fastest run
};

}  // namespace

int main() {
    std::vector<RegWrite> stream = makeStream();
    std::vector<Contender> contenders;

    contenders.push_back({"ours (chips::Opl2)", [](Write& w, Render& r) {
        auto chip = std::make_shared<chips::Opl2>();
        w = [chip](uint8_t reg, uint8_t v) { chip->write(reg, v); };
        r = [chip](int16_t* out, int n) {
            for (int i = 0; i < n; ++i) out[i] = chip->generate();
        };
        return std::shared_ptr<void>(chip);
    }});
    contenders.push_back({"Nuked OPL3 (CNemuopl)", [](Write& w, Render& r) {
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
    contenders.push_back({"MAME fmopl (CEmuopl)", [](Write& w, Render& r) {
        auto opl = std::make_shared<CEmuopl>(kRate, true, false);
        opl->init();
        w = [opl](uint8_t reg, uint8_t v) { opl->write(reg, v); };
        r = [opl](int16_t* out, int n) { opl->update(out, n); };
        return std::shared_ptr<void>(opl);
    }});
    contenders.push_back({"Ken Silverman (CKemuopl)", [](Write& w, Render& r) {
        auto opl = std::make_shared<CKemuopl>(kRate, true, false);
        opl->init();
        w = [opl](uint8_t reg, uint8_t v) { opl->write(reg, v); };
        r = [opl](int16_t* out, int n) { opl->update(out, n); };
        return std::shared_ptr<void>(opl);
    }});
    contenders.push_back({"Woody (CWemuopl)", [](Write& w, Render& r) {
        auto opl = std::make_shared<CWemuopl>(kRate, true, false);
        opl->init();
        w = [opl](uint8_t reg, uint8_t v) { opl->write(reg, v); };
        r = [opl](int16_t* out, int n) { opl->update(out, n); };
        return std::shared_ptr<void>(opl);
    }});

    // Runs take turns, so that a busy machine slows every emulator alike; the fastest of five
    // runs counts.
    for (int rep = 0; rep < 5; ++rep)
        for (Contender& c : contenders) {
            Write w;
            Render r;
            auto keep = c.setup(w, r);
            c.best = std::min(c.best, timeRun(stream, w, r));
        }

    auto rate = [](const Contender& c) { return double(kSamples) / c.best; };
    const double ours = rate(contenders[0]), nuked = rate(contenders[1]);
    std::printf("%lld samples (%.0f s of sound at %d Hz), %zu register writes, best of 5\n",
                (long long)kSamples, double(kSamples) / kRate, kRate, stream.size());
    std::printf("%-26s %16s %12s %14s\n", "emulator", "samples/s", "x realtime", "ours / this");
    for (const Contender& c : contenders)
        std::printf("%-26s %16.0f %12.1f %14.2f\n", c.name, rate(c), rate(c) / kRate,
                    ours / rate(c));
    bool ok = ours >= 3 * nuked;
    std::printf("ours / Nuked = %.2f (target at least 3): %s\n", ours / nuked, ok ? "met" : "NOT MET");
    return ok ? 0 : 1;
}
