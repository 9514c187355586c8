#include "assets/sounds/Explosion.h"

#include <algorithm>
#include <cmath>

namespace sounds {

namespace {

constexpr double kPi = 3.14159265358979323846;

// xorshift32: the same numbers on every machine, unlike the standard distributions.
class Random {
public:
    explicit Random(uint32_t seed) : x_(seed ? seed : 1) {}
    double uniform() {  // [0, 1)
        x_ ^= x_ << 13;
        x_ ^= x_ >> 17;
        x_ ^= x_ << 5;
        return (x_ >> 8) * (1.0 / 16777216.0);
    }
    double white() { return 2.0 * uniform() - 1.0; }
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint32_t x_;
};

// Topology-preserving state-variable filter: stable while its cutoff sweeps.
class Svf {
public:
    void set(double cutoff, double q, double rate) {
        g_ = std::tan(kPi * std::min(cutoff, 0.45 * rate) / rate);
        k_ = 1.0 / q;
    }
    void run(double x) {
        double a1 = 1.0 / (1.0 + g_ * (g_ + k_));
        double v3 = x - s2_;
        double v1 = a1 * s1_ + g_ * a1 * v3;
        double v2 = s2_ + g_ * v1;
        s1_ = 2.0 * v1 - s1_;
        s2_ = 2.0 * v2 - s2_;
        low_ = v2;
        band_ = v1;
    }
    double low() const { return low_; }
    double band() const { return band_; }

private:
    double g_ = 0, k_ = 1, s1_ = 0, s2_ = 0, low_ = 0, band_ = 0;
};

double attackDecay(double t, double attack, double decay) {
    return t < 0 ? 0.0 : (1.0 - std::exp(-t / attack)) * std::exp(-t / decay);
}

// Scales a buffer to an RMS of 1, so each layer's weight below is its loudness.
void normalise(std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x * x;
    double rms = std::sqrt(sum / double(v.size()));
    if (rms > 0)
        for (double& x : v) x /= rms;
}

struct Layers {
    std::vector<double> crack, blast, rumble, roll, thump, crackle, thuds;
};

// The sharp front of the blast: bright noise for a few tens of milliseconds.
void addCrack(Layers& l, Random& rng, double rate) {
    Svf hp;
    hp.set(900, 0.7, rate);
    for (size_t n = 0; n < l.crack.size() && n < size_t(0.08 * rate); ++n) {
        double x = rng.white();
        hp.run(x);
        l.crack[n] = (x - hp.low()) * attackDecay(n / rate, 0.0007, 0.014);
    }
}

// The roar: noise through a low-pass whose cutoff falls from about 3.5 kHz to 250 Hz.
void addBlast(Layers& l, Random& rng, double rate) {
    Svf lp;
    for (size_t n = 0; n < l.blast.size(); ++n) {
        double t = n / rate;
        lp.set(250 + 3300 * std::exp(-t / 0.35), 0.8, rate);
        lp.run(rng.white());
        l.blast[n] = lp.low();
    }
    normalise(l.blast);
    for (size_t n = 0; n < l.blast.size(); ++n) l.blast[n] *= attackDecay(n / rate, 0.004, 0.7);
}

// The rumble: deep noise whose cutoff sinks towards 90 Hz, its loudness rolling slowly like
// distant thunder, and a falling thump under the first half second.
void addRumble(Layers& l, Random& rng, double rate) {
    Svf lp, lp2, slow;
    slow.set(2.5, 0.7, rate);
    for (size_t n = 0; n < l.rumble.size(); ++n) {
        double t = n / rate;
        double cutoff = 90 + 160 * std::exp(-t / 1.5);
        lp.set(cutoff, 1.1, rate);
        lp2.set(cutoff * 1.5, 0.7, rate);
        lp.run(rng.white());
        lp2.run(lp.low());
        l.rumble[n] = lp2.low();
        slow.run(rng.white());
        l.roll[n] = slow.low();
    }
    normalise(l.rumble);
    normalise(l.roll);
    double phase = 0;
    for (size_t n = 0; n < l.rumble.size(); ++n) {
        double t = n / rate;
        double roll = 0.7 + 0.3 * std::clamp(l.roll[n] / 1.5, -1.0, 1.0);
        l.rumble[n] *= attackDecay(t, 0.03, 2.6) * roll;
        phase += 2 * kPi * (32 + 40 * std::exp(-t / 0.25)) / rate;
        l.thump[n] = std::sin(phase) * attackDecay(t, 0.003, 0.45);
    }
}

// Debris: short ringing clicks, thick at first and thinning out, and a few heavy chunks.
void addDebris(Layers& l, Random& rng, double rate, double seconds) {
    double end = seconds - 0.8;
    for (double t = 0.12; t < end;) {
        double density = 90 * std::exp(-t / 1.1) + 10 * std::exp(-t / 3.5);  // events a second
        t += -std::log(1.0 - rng.uniform()) / density;
        double length = rng.between(0.001, 0.006);
        double amplitude = (0.25 + 0.75 * std::pow(rng.uniform(), 2)) * std::exp(-t / 3.0);
        Svf bp;
        const double cutoff = rng.between(700, 3800);
        bp.set(cutoff, rng.between(2, 4), rate);
        size_t start = size_t(t * rate);
        size_t span = size_t(length * rate * 4);  // let it ring out
        for (size_t i = 0; i < span && start + i < l.crackle.size(); ++i) {
            double burst = i < length * rate ? rng.white() * std::exp(-double(i) / (length * rate / 3)) : 0;
            bp.run(burst);
            l.crackle[start + i] += amplitude * bp.band();
        }
    }
    for (int k = 0; k < 12; ++k) {
        double t = rng.between(0.6, 5.0);
        double length = rng.between(0.04, 0.12);
        double amplitude = 0.35 * std::exp(-t / 4.0) * rng.between(0.5, 1.0);
        Svf lp;
        lp.set(rng.between(200, 500), 0.9, rate);
        size_t start = size_t(t * rate);
        for (size_t i = 0; i < size_t(length * rate * 2) && start + i < l.thuds.size(); ++i) {
            lp.run(rng.white());
            l.thuds[start + i] += amplitude * lp.low() * attackDecay(i / rate, 0.002, length / 3);
        }
    }
}

}  // namespace

std::vector<uint8_t> explosion(double sampleRate, double seconds, uint32_t seed) {
    size_t count = size_t(seconds * sampleRate);
    Layers l;
    for (auto* v : {&l.crack, &l.blast, &l.rumble, &l.roll, &l.thump, &l.crackle, &l.thuds})
        v->assign(count, 0.0);
    Random rng(seed);
    addCrack(l, rng, sampleRate);
    addBlast(l, rng, sampleRate);
    addRumble(l, rng, sampleRate);
    addDebris(l, rng, sampleRate, seconds);

    std::vector<double> mix(count);
    double peak = 0;
    for (size_t n = 0; n < count; ++n) {
        double t = n / sampleRate;
        double fade = t < seconds - 0.8 ? 1.0 : 0.5 + 0.5 * std::cos(kPi * (t - (seconds - 0.8)) / 0.8);
        mix[n] = fade * (1.0 * l.crack[n] + 1.1 * l.blast[n] + 1.2 * l.rumble[n] + 0.6 * l.thump[n] +
                         2.2 * l.crackle[n] + 2.0 * l.thuds[n]);
        peak = std::max(peak, std::abs(mix[n]));
    }
    // A soft limiter keeps the roar loud in 8 bits without hard clipping.
    constexpr double kDrive = 3.0;
    std::vector<uint8_t> samples(count);
    for (size_t n = 0; n < count; ++n) {
        double y = std::tanh(kDrive * mix[n] / peak) / std::tanh(kDrive);
        samples[n] = uint8_t(std::clamp(std::lround(128 + 0.96 * 127 * y), 0L, 255L));
    }
    return samples;
}

}  // namespace sounds
