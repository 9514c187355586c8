#include "platform/chips/Mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// The DAC's 8-bit swing, placed so that a full-scale recording stands about as loud as four FM
// channels at full level (one channel peaks at 4084).
constexpr int kDacGain = 64;
// One pole of the DAC's low-pass at 4 kHz and the mixer's rate: 1 - exp(-2 pi 4000 / 49716).
constexpr float kDacPole = 0.3966f;
// The card's output is AC-coupled: a high-pass at 5 Hz, 1 / (1 + 2 pi 5 / 49716). A note that
// a chip reset froze into a constant offset fades out instead of clicking when it ends.
constexpr float kCouplingPole = 0.999369f;
// Below this the coupling's memory is taken as settled, so that silence never decays into
// denormal floats.
constexpr float kCouplingFloor = 1e-3f;
// Below this the DAC filter's memory is taken as settled once the DAC is silent: left alone it
// would decay into the smallest denormal float and stay there.
constexpr float kDacFloor = 1e-3f;
// The chip renders in runs between the changes; a run is at most this long.
constexpr size_t kRunFrames = 512;
}  // namespace

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

void Mixer::push(Event e) {
    {
        std::lock_guard lock(mutex_);
        everWritten_ = true;
        incoming_.push_back(std::move(e));
    }
    if (onChange_) onChange_();
}

void Mixer::oplWrite(Nanos t, uint8_t reg, uint8_t value) {
    if (oplTap_) oplTap_(t, reg, value);
    push({t, Kind::Opl, reg, value, 0, nullptr});
}

void Mixer::dacPlay(Nanos t, Nanos periodNanos, std::vector<uint8_t> samples) {
    push({t, Kind::DacPlay, 0, 0, std::max<Nanos>(periodNanos, 1),
          std::make_shared<const std::vector<uint8_t>>(std::move(samples))});
}

void Mixer::dacStop(Nanos t) { push({t, Kind::DacStop, 0, 0, 0, nullptr}); }

void Mixer::speakerBeep(Nanos t) { push({t, Kind::Beep, 0, 0, 0, nullptr}); }

void Mixer::dacSpeaker(Nanos t, bool on) { push({t, Kind::Speaker, 0, uint8_t(on ? 1 : 0), 0, nullptr}); }

bool Mixer::idle() const {
    std::lock_guard lock(mutex_);
    return !everWritten_;
}

bool Mixer::silent() const {
    std::lock_guard lock(mutex_);
    return incoming_.empty() && restsAfterRender_.load(std::memory_order_acquire);
}

Nanos Mixer::timeOfSample(uint64_t n) const {
    // n · 72 / 3,579,545 s, exact in 128-bit arithmetic.
    __int128 ns = (__int128)n * chips::Opl2::kClocksPerSample * kSecond;
    return startTime_ + Nanos(ns / chips::Opl2::kMasterClock);
}

void Mixer::apply(const Event& e) {
    switch (e.kind) {
    case Kind::Opl: opl_.write(e.reg, e.value); break;
    case Kind::DacPlay: voices_.push_back({e.time, e.period, e.samples}); break;
    case Kind::DacStop: voices_.clear(); break;
    case Kind::Speaker: speaker_ = e.value != 0; break;
    case Kind::Beep:
        beepStart_ = firstSampleAtOrAfter(e.time);
        beepEnd_ = firstSampleAtOrAfter(e.time + kBeepLength);
        break;
    }
}

int16_t Mixer::dacInput(Nanos t) {
    while (!voices_.empty()) {
        const Voice& v = voices_.front();
        if (t < v.start) return 0;
        Nanos index = (t - v.start) / v.period;
        if (index < Nanos(v.samples->size())) {
            if (!speaker_) return 0;
            return int16_t((int((*v.samples)[size_t(index)]) - 128) * kDacGain);
        }
        voices_.pop_front();
    }
    return 0;
}

uint64_t Mixer::firstSampleAtOrAfter(Nanos t) const {
    if (t <= startTime_) return 0;
    // The smallest n with n · 72 / 3,579,545 s ≥ t − start.
    __int128 num = (__int128)(t - startTime_) * chips::Opl2::kMasterClock;
    __int128 den = (__int128)chips::Opl2::kClocksPerSample * kSecond;
    return uint64_t((num + den - 1) / den);
}

void Mixer::render(int16_t* out, size_t frames) {
    {
        std::lock_guard lock(mutex_);
        while (!incoming_.empty()) {
            pending_.push_back(std::move(incoming_.front()));
            incoming_.pop_front();
        }
    }
    // Stamps from one thread arrive in order; keep them sorted should two threads interleave.
    if (pending_.size() > 1 &&
        !std::is_sorted(pending_.begin(), pending_.end(),
                        [](const Event& a, const Event& b) { return a.time < b.time; }))
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
    int16_t fm[kRunFrames];
    while (frames > 0) {
        // Every change due by this sample's time is applied before it; the chip then plays on
        // alone up to the next change.
        size_t run = std::min(frames, kRunFrames);
        if (!pending_.empty()) {
            const Nanos t = timeOfSample(rendered_);
            while (!pending_.empty() && pending_.front().time <= t) {
                apply(pending_.front());
                pending_.pop_front();
            }
            if (!pending_.empty())
                run =
                    size_t(std::min<uint64_t>(run, firstSampleAtOrAfter(pending_.front().time) - rendered_));
        }
        opl_.generate(fm, run);
        const bool beeping = rendered_ < beepEnd_;
        if (dacSilent() && !beeping) {
            couple(out, fm, run);
        } else {
            int32_t mixed[kRunFrames];
            for (size_t i = 0; i < run; ++i)
                mixed[i] = fm[i] + dacSample(rendered_ + i) + beepSample(rendered_ + i);
            couple(out, mixed, run);
        }
        rendered_ += run;
        out += run;
        frames -= run;
    }
    restsAfterRender_.store(pending_.empty() && opl_.mute() && dacSilent() && rendered_ >= beepEnd_ &&
                                coupling_ == 0 && couplingInput_ == 0,
                            std::memory_order_release);
}

// Whether the DAC's channel adds nothing: no transfer queued and its filter at rest, which it
// then stays at.
bool Mixer::dacSilent() const { return voices_.empty() && dacStage1_ == 0 && dacStage2_ == 0; }

// The DAC's share of output sample n, through the card's two-pole filter.
int Mixer::dacSample(uint64_t n) {
    // The sample's time is needed only while the DAC plays (it costs a 128-bit division).
    const float input = voices_.empty() ? 0.0f : float(dacInput(timeOfSample(n)));
    dacStage1_ += kDacPole * (input - dacStage1_);
    dacStage2_ += kDacPole * (dacStage1_ - dacStage2_);
    if (voices_.empty() && std::abs(dacStage1_) < kDacFloor && std::abs(dacStage2_) < kDacFloor)
        dacStage1_ = dacStage2_ = 0;
    return int(dacStage2_);
}

// The PC's speaker over output sample n: full swing one way or the other, as the timer's square
// wave drives it; about as loud as one FM channel.
int Mixer::beepSample(uint64_t n) const {
    constexpr int kLevel = 3000;
    if (n < beepStart_ || n >= beepEnd_) return 0;
    // Half cycles since the beep began: n · 72 / 3,579,545 s · 2 · kBeepHz.
    const uint64_t halves =
        (n - beepStart_) * chips::Opl2::kClocksPerSample * 2 * kBeepHz / chips::Opl2::kMasterClock;
    return halves % 2 == 0 ? kLevel : -kLevel;
}

// The AC-coupled output stage over a run of mixed samples.
template <class Sample>
void Mixer::couple(int16_t* out, const Sample* mixed, size_t n) {
    float coupling = coupling_;
    int input = couplingInput_;
    for (size_t i = 0; i < n; ++i) {
        coupling = kCouplingPole * (coupling + float(mixed[i] - input));
        input = mixed[i];
        if (std::abs(coupling) < kCouplingFloor) coupling = 0;
        out[i] = int16_t(std::clamp(int(coupling), -32768, 32767));
    }
    coupling_ = coupling;
    couplingInput_ = input;
}

uint64_t Mixer::samplesUpTo(Nanos t) const {
    if (t < startTime_) return 0;
    // One past the last sample whose time is at or before t.
    __int128 num = (__int128)(t - startTime_) * chips::Opl2::kMasterClock;
    return uint64_t(num / ((__int128)chips::Opl2::kClocksPerSample * kSecond)) + 1;
}

void Mixer::renderUntil(Nanos t, std::vector<int16_t>& out) {
    const uint64_t end = samplesUpTo(t);
    if (end <= rendered_) return;
    size_t frames = size_t(end - rendered_);
    size_t at = out.size();
    out.resize(at + frames);
    render(out.data() + at, frames);
}

void Mixer::rest(size_t frames) {
    opl_.skip(frames);
    rendered_ += frames;
}

size_t Mixer::restUntil(Nanos t) {
    const uint64_t end = samplesUpTo(t);
    if (end <= rendered_) return 0;
    const size_t frames = size_t(end - rendered_);
    rest(frames);
    return frames;
}

}  // namespace platform
