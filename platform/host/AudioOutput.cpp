/*
 * Pulls 16-bit samples from a callback and writes them, scaled by the gain, to the caller's
 * buffer. When both rates round to the same whole hertz, produce() has the callback fill that
 * buffer and applies a gain table in place; otherwise soxr pulls blocks through input() and
 * produce() scales its float output. Both paths count trailing zeros before the gain, so atRest()
 * reflects the source, not the volume.
 */
#include "platform/host/AudioOutput.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

constexpr size_t kInputBlock = 256;  // samples handed to the resampler at a time

int16_t saturate(double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }

}  // namespace

AudioOutput::AudioOutput(double inputRate, double outputRate, double gain, Source source)
    : gain_(gain), source_(std::move(source)), outputRate_(outputRate), in_(kInputBlock) {
    if (std::lround(inputRate) == std::lround(outputRate)) {
        directGain_.emplace(gain);
        return;
    }
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_16_BITQ, SOXR_MINIMUM_PHASE);
    soxr_error_t error = nullptr;
    resampler_ = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, nullptr);
    if (error || !resampler_) throw std::runtime_error(std::string("resampler: ") + (error ? error : "none"));
    // soxr keeps this pointer for its callbacks, so the object must stay at one address.
    soxr_set_input_fn(resampler_, &AudioOutput::input, this, kInputBlock);
}

AudioOutput::~AudioOutput() {
    if (resampler_) soxr_delete(resampler_);
}

size_t AudioOutput::input(void* self, const void** data, size_t requested) {
    auto* me = static_cast<AudioOutput*>(self);
    // At least 1, since soxr takes a return of 0 as the end of the input.
    const size_t n = std::min(std::max<size_t>(requested, 1), me->in_.size());
    me->source_(me->in_.data(), n);
    me->countQuiet(me->in_.data(), n);
    *data = me->in_.data();
    return n;
}

void AudioOutput::countQuiet(const int16_t* samples, size_t n) {
    size_t run = 0;  // the block's own trailing 0s
    while (run < n && samples[n - 1 - run] == 0) ++run;
    // An all-zero block extends the earlier run: 5, 0, 0 leaves 2, then 256 zeros make 258.
    quietInput_ = run == n ? quietInput_ + n : run;
}

void AudioOutput::produce(int16_t* out, size_t frames) {
    if (!resampler_) {
        source_(out, frames);
        countQuiet(out, frames);
        directGain_->apply(out, frames);
        return;
    }
    out_.resize(frames);
    size_t done = 0;
    while (done < frames) {
        const size_t got = soxr_output(resampler_, out_.data() + done, frames - done);
        if (got == 0) break;  // cannot happen with an endless source; never spin
        done += got;
    }
    // Float full scale is 1.0: at gain 1, 0.5 becomes 16384 and 1.0 saturates to 32767.
    const double scale = gain_ * 32768.0;
    for (size_t i = 0; i < done; ++i) out[i] = saturate(out_[i] * scale);
    std::fill(out + done, out + frames, int16_t(0));
}

double AudioOutput::delay() const { return resampler_ ? soxr_delay(resampler_) / outputRate_ : 0.0; }

}  // namespace platform
