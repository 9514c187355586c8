/*
 * Plays a list of timed register writes into one of five emulators behind a common interface and
 * returns the samples as doubles for measuring. The stream builders append writes, render sorts
 * and plays them, and the measures read a half-open range of the result. Pitch and harmonics come
 * from a transform at a single frequency, centroid and octave bands from an FFT. The measures
 * share no state, but callers must pass ranges that are not empty and lie inside the vector.
 */
#include "OracleHarness.h"

#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "platform/chips/Opl2.h"

namespace opl2test {

const char* name(Emulator e) {
    switch (e) {
    case Emulator::Ours: return "ours";
    case Emulator::Nuked: return "nuked";
    case Emulator::Mame: return "mame";
    case Emulator::Ken: return "ken";
    case Emulator::Woody: return "woody";
    }
    return "?";
}

namespace {

class Target {
public:
    virtual ~Target() = default;
    virtual void write(uint8_t reg, uint8_t value) = 0;
    virtual void render(int16_t* out, int n) = 0;
};

class OursTarget final : public Target {
public:
    void write(uint8_t reg, uint8_t value) override { chip_.write(reg, value); }
    void render(int16_t* out, int n) override {
        for (int i = 0; i < n; ++i) out[i] = chip_.generate();
    }

private:
    chips::Opl2 chip_;
};

// Copl emulators; Nuked's always renders stereo pairs, of which the left is taken.
class AdplugTarget final : public Target {
public:
    // The flag must match what the emulator writes: with false for one that writes pairs, update
    // would put 2n values into room for n.
    AdplugTarget(std::unique_ptr<Copl> opl, bool stereo) : opl_(std::move(opl)), stereo_(stereo) {
        opl_->init();
    }
    void write(uint8_t reg, uint8_t value) override { opl_->write(reg, value); }
    void render(int16_t* out, int n) override {
        if (!stereo_) {
            opl_->update(out, n);
            return;
        }
        buf_.resize(size_t(2 * n));
        opl_->update(buf_.data(), n);
        for (int i = 0; i < n; ++i) out[i] = buf_[size_t(2 * i)];
    }

private:
    std::unique_ptr<Copl> opl_;
    bool stereo_;
    std::vector<short> buf_;
};

std::unique_ptr<Target> make(Emulator e) {
    switch (e) {
    case Emulator::Ours: return std::make_unique<OursTarget>();
    case Emulator::Nuked: return std::make_unique<AdplugTarget>(std::make_unique<CNemuopl>(kRate), true);
    case Emulator::Mame:
        // The last two constructor arguments ask for 16-bit samples and for mono, which is why
        // AdplugTarget gets false.
        return std::make_unique<AdplugTarget>(std::make_unique<CEmuopl>(kRate, true, false), false);
    case Emulator::Ken:
        return std::make_unique<AdplugTarget>(std::make_unique<CKemuopl>(kRate, true, false), false);
    case Emulator::Woody:
        return std::make_unique<AdplugTarget>(std::make_unique<CWemuopl>(kRate, true, false), false);
    }
    return nullptr;
}

// Sums Hann-windowed samples against a rotor, so hz need not fall on an FFT bin. The sum is not
// scaled by length: compare magnitudes only between ranges of equal length.
std::complex<double> dtft(const std::vector<double>& x, size_t from, size_t to, double hz) {
    size_t n = to - from;
    std::complex<double> acc = 0, rot = std::polar(1.0, -2 * std::numbers::pi * hz / kRate), w = 1;
    for (size_t i = 0; i < n; ++i) {
        double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
        acc += hann * x[from + i] * w;
        w *= rot;
        if ((i & 1023) == 1023) w /= std::abs(w);  // keep the rotor on the unit circle
    }
    return acc;
}

}  // namespace

// Applies the writes due at pos, then renders up to the next one, so a write is heard from its own
// sample on. Writes at or after `samples` are never applied.
std::vector<double> render(Emulator e, const Stream& stream, int64_t samples) {
    std::unique_ptr<Target> t = make(e);
    std::vector<int16_t> buf(static_cast<size_t>(samples));
    Stream sorted = stream;
    // Stability matters: writes at one sample keep the order in which they were appended, so a
    // patch still precedes its key-on.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RegWrite& a, const RegWrite& b) { return a.sample < b.sample; });
    int64_t pos = 0;
    size_t next = 0;
    while (pos < samples) {
        while (next < sorted.size() && sorted[next].sample <= pos) {
            t->write(sorted[next].reg, sorted[next].value);
            ++next;
        }
        // The next write now lies beyond pos, so the loop always advances. With 10000 samples and
        // a write at 5000, the blocks are 4096, 904, 4096 and 904.
        int64_t until = next < sorted.size() ? std::min(samples, sorted[next].sample) : samples;
        // Emulators that resample internally are happier with moderate blocks.
        while (pos < until) {
            int n = int(std::min<int64_t>(until - pos, 4096));
            t->render(buf.data() + pos, n);
            pos += n;
        }
    }
    return std::vector<double>(buf.begin(), buf.end());
}

double rmsDb(const std::vector<double>& x, size_t from, size_t to) {
    double s = 0;
    for (size_t i = from; i < to; ++i) s += x[i] * x[i];
    double rms = std::sqrt(s / double(to - from));
    // The floor keeps silence finite, at about -150 dB.
    return 20 * std::log10(std::max(rms, 1e-3) / 32768.0);
}

double peakFrequency(const std::vector<double>& x, size_t from, size_t to, double expectedHz) {
    auto mag = [&](double c) { return std::abs(dtft(x, from, to, expectedHz * std::exp2(c / 1200))); };
    double best = 0, bestMag = -1;
    // A coarse scan of 21 offsets in cents finds the peak, so the finer search starts beside it
    // and not on a side lobe.
    for (double c = -50; c <= 50; c += 5) {
        double m = mag(c);
        if (m > bestMag) {
            bestMag = m;
            best = c;
        }
    }
    double lo = best - 5, hi = best + 5;
    // Each round drops a third of the interval, which assumes a single peak inside it. After 24
    // rounds the 10 cents have shrunk to less than 0.001.
    for (int i = 0; i < 24; ++i) {
        double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (mag(a) < mag(b)) lo = a;
        else hi = b;
    }
    return expectedHz * std::exp2((lo + hi) / 2 / 1200);
}

double cents(double f, double ref) { return 1200 * std::log2(f / ref); }

std::vector<double> harmonicsDb(const std::vector<double>& x, size_t from, size_t to, double f0, int n) {
    std::vector<double> h;
    double top = 1e-9;
    for (int k = 1; k <= n; ++k) {
        double f = f0 * k;
        // Harmonics from 24858 Hz up would alias, so they count as zero and end at the floor
        // below.
        double m = f < kRate / 2 ? std::abs(dtft(x, from, to, f)) : 0.0;
        h.push_back(m);
        top = std::max(top, m);
    }
    // The floor is 100 dB under the strongest. As top starts above zero, silence gives -100 for
    // each harmonic and no division by zero.
    for (double& v : h) v = 20 * std::log10(std::max(v, top * 1e-5) / top);
    return h;
}

// Uses the largest power of two that fits, counted from the start of the range: of 10000 samples
// the first 8192.
std::vector<double> powerSpectrum(const std::vector<double>& x, size_t from, size_t to) {
    size_t n = 1;
    while (n * 2 <= to - from) n *= 2;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) {
        double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
        a[i] = hann * x[from + i];
    }
    // Iterative radix-2 FFT.
    for (size_t i = 1, j = 0; i < n; ++i) {
        // Steps j in bit-reversed order, carrying downward from the top bit: for n = 8, i = 1, 2,
        // 3 gives j = 4, 2, 6. Swapping only when i < j keeps a pair from being swapped back.
        size_t b = n >> 1;
        for (; j & b; b >>= 1) j ^= b;
        j ^= b;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> wl = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                // Both inputs are read before either is overwritten, which lets the transform work
                // in place.
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
    std::vector<double> p(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) p[k] = std::norm(a[k]);
    return p;
}

double spectralCentroid(const std::vector<double>& x, size_t from, size_t to) {
    std::vector<double> p = powerSpectrum(x, from, to);
    // The spectrum has n/2 + 1 bins, so this recovers n; for n = 8192 a bin is about 6.07 Hz wide.
    double binHz = kRate / (2.0 * double(p.size() - 1));
    double num = 0, den = 0;
    // Bin 0 is left out, as a constant offset would pull the centroid down.
    for (size_t k = 1; k < p.size(); ++k) {
        num += double(k) * binHz * p[k];
        den += p[k];
    }
    return den > 0 ? num / den : 0;
}

std::vector<double> octaveBandsDb(const std::vector<double>& x, size_t from, size_t to) {
    std::vector<double> p = powerSpectrum(x, from, to);
    double binHz = kRate / (2.0 * double(p.size() - 1));
    std::vector<double> bands;
    double total = 0;
    for (size_t k = 1; k < p.size(); ++k) total += p[k];
    // Nine bands, the last from 16000 Hz to the end of the spectrum. Energy below 62.5 Hz counts
    // in the total but in no band.
    for (double lo = 62.5; lo < kRate / 2.0; lo *= 2) {
        double e = 0;
        for (size_t k = 1; k < p.size(); ++k) {
            double f = double(k) * binHz;
            if (f >= lo && f < 2 * lo) e += p[k];
        }
        bands.push_back(10 * std::log10(std::max(e, total * 1e-9) / total));
    }
    return bands;
}

std::vector<double> envelopeDb(const std::vector<double>& x, size_t frame, size_t hop) {
    std::vector<double> env;
    // Only whole frames are measured, so a signal shorter than one gives an empty envelope. hop
    // must be above zero or the loop never ends.
    for (size_t at = 0; at + frame <= x.size(); at += hop) env.push_back(rmsDb(x, at, at + frame));
    return env;
}

long crossing(const std::vector<double>& env, size_t from, double level, bool rising) {
    for (size_t i = from; i < env.size(); ++i)
        if (rising ? env[i] >= level : env[i] <= level) return long(i);
    return -1;
}

size_t onset(const std::vector<double>& x, double threshold) {
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) > threshold) return i;
    // The length stands for "never heard", so check for it before using the result as an index.
    return x.size();
}

double profileDistance(const std::vector<double>& a, const std::vector<double>& b, double floorDb) {
    double s = 0;
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Levels under the floor count as equal: with a floor of -60, -90 against -70 adds
        // nothing.
        double d = std::max(a[i], floorDb) - std::max(b[i], floorDb);
        s += d * d;
    }
    return n ? std::sqrt(s / double(n)) : 0;
}

int operatorOffset(int channel, int which) {
    static constexpr int base[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
    // The second operator lies 3 above the first: channel 4 has 0x09 and 0x0C. Channels run from 0
    // to 8.
    return base[channel] + 3 * which;
}

void setPatch(Stream& s, int64_t at, int channel, const Patch& p) {
    for (int w = 0; w < 2; ++w) {
        int o = operatorOffset(channel, w);
        s.push_back({at, uint8_t(0x20 + o), p.am_vib_egt_ksr_mult[w]});
        s.push_back({at, uint8_t(0x40 + o), p.ksl_tl[w]});
        s.push_back({at, uint8_t(0x60 + o), p.ar_dr[w]});
        s.push_back({at, uint8_t(0x80 + o), p.sl_rr[w]});
        s.push_back({at, uint8_t(0xE0 + o), p.wave[w]});
    }
    s.push_back({at, uint8_t(0xC0 + channel), p.fb_con});
}

void keyOn(Stream& s, int64_t at, int channel, int fnum, int block) {
    s.push_back({at, uint8_t(0xA0 + channel), uint8_t(fnum & 0xFF)});
    // The top two bits of fnum share this register with the block and the key-on bit: 0x244 in
    // block 4 gives 0x44 above and 0x32 here. An fnum over 1023 would spill into the block.
    s.push_back({at, uint8_t(0xB0 + channel), uint8_t(0x20 | (block << 2) | (fnum >> 8))});
}

void keyOff(Stream& s, int64_t at, int channel, int fnum, int block) {
    // Block and high fnum bits are written again because clearing them would change the pitch of
    // the release.
    s.push_back({at, uint8_t(0xB0 + channel), uint8_t((block << 2) | (fnum >> 8))});
}

double frequencyOf(int fnum, int block, double mult) {
    // For example, fnum 580 in block 4 gives 580 * 16 * 49716 / 1048576, about 440 Hz.
    return fnum * std::exp2(block) * mult * kRate / double(1 << 20);
}

}  // namespace opl2test
