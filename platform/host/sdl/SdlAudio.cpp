#include "platform/host/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/host/sdl/QuietStart.h"

namespace platform {

namespace {

Nanos durationOfFrames(int frames, double rate) {
    return Nanos(std::llround(double(frames) * double(kSecond) / rate));
}

// The rate to ask for: the default device's own where the audio system says it (a sound server
// does), else the chip's. A sound server takes any rate it is given and converts it itself, with
// a converter far cheaper and far worse than ours (PulseAudio's leaves aliases less than 30 dB
// down), so the stream is handed over at the rate the server plays.
int deviceRate() {
    SDL_AudioSpec played{};
    if (SDL_GetDefaultAudioInfo(nullptr, &played, 0) == 0 && played.freq >= 8000 && played.freq <= 384000)
        return played.freq;
    return int(std::lround(Mixer::kSampleRate));
}

}  // namespace

SdlAudio::SdlAudio(Mixer& mixer, const Clock& clock, const SdlAudioOptions& options)
    : mixer_(mixer), clock_(clock), options_(options), lag_(0, 0) {}

std::unique_ptr<SdlAudio> SdlAudio::open(Mixer& mixer, const Clock& clock, const SdlAudioOptions& options,
                                         std::string* error) {
    keepAlsaReports();
    // SDL's reason, and ALSA's own where it reported one: the device behind SDL's words.
    auto reason = [](const char* what) {
        std::string text = std::string(what) + ": " + SDL_GetError();
        if (const std::string alsa = lastAlsaReport(); !alsa.empty()) text += " (ALSA: " + alsa + ")";
        return text;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = reason("no audio");
        return nullptr;
    }
    // The callback's user data must exist before the device does; from here on it quits the
    // audio subsystem again when it goes.
    std::unique_ptr<SdlAudio> self(new SdlAudio(mixer, clock, options));

    SDL_AudioSpec want{};
    want.freq = options.rate > 0 ? options.rate : deviceRate();
    // SDL 2 takes only a power of two here; another size has been seen to corrupt its device
    // state (a crash when the device closes), so it is rounded down to one.
    want.samples = Uint16(std::bit_floor(unsigned(std::clamp(options.bufferFrames, 64, 8192))));
    // Format and channels stay ours. The rate may follow the device (we resample, better than
    // SDL would), and so may the buffer size, so that callbacks come one per device period
    // instead of in bursts, which would need a longer lag.
    SDL_AudioSpec got{};
    if (!self->openDevice(want, SDL_AUDIO_ALLOW_SAMPLES_CHANGE | SDL_AUDIO_ALLOW_FREQUENCY_CHANGE, got)) {
        if (error) *error = reason("no audio device");
        return nullptr;  // and the audio subsystem shut down again as self goes
    }
    self->bufferFrames_ = got.samples;
    self->rate_ = got.freq;
    SdlAudio* me = self.get();
    self->output_ = std::make_unique<AudioOutput>(Mixer::kSampleRate, got.freq, options.gain,
                                                  [me](int16_t* s, size_t n) { me->mixer_.render(s, n); });
    // The resampler holds back a few milliseconds of its own; the lag covers them, so a write is
    // still made before the callback that needs it.
    self->lag_ = RenderLag(durationOfFrames(got.samples, got.freq) +
                               Nanos(std::llround(self->output_->delay() * double(kSecond))),
                           options.slack);

    // The machine's changes come on the game's thread, as do the device's rests.
    mixer.setOnChange([me] {
        if (me->resting_) me->wake();
    });
    // The device is still paused, so nothing renders before the origin is set.
    self->anchor(clock.wallNow());
    SDL_PauseAudioDevice(self->device_, 0);
    return self;
}

bool SdlAudio::openDevice(SDL_AudioSpec want, int allowedChanges, SDL_AudioSpec& got) {
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, allowedChanges);
    return device_ != 0;
}

void SdlAudio::restIfLongSilent() {
    if (device_ == 0 || resting_ || !mixer_.silent()) return;
    if (Nanos(quietBuffers_.load(std::memory_order_relaxed)) * bufferDuration() < kRestAfter) return;
    SDL_CloseAudioDevice(device_);  // returns once the audio thread has left the callback
    device_ = 0;
    resting_ = true;
}

void SdlAudio::wake() {
    resting_ = false;
    // The same rate and buffer as before, so the resampler and the lag still hold; SDL converts
    // should the device have changed meanwhile.
    SDL_AudioSpec want{}, got{};
    want.freq = rate_;
    want.samples = Uint16(bufferFrames_);
    if (!openDevice(want, 0, got)) {
        std::fprintf(stderr,
                     "space4: the audio device could not be opened again: %s; playing on without sound\n",
                     SDL_GetError());
        return;
    }
    quietBuffers_.store(0, std::memory_order_relaxed);
    anchor(clock_.wallNow());  // the device has not started: nothing renders meanwhile
    if (!paused_) SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    mixer_.setOnChange(nullptr);
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // returns once the audio thread has left the callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* SdlAudio::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

void SdlAudio::pause(bool paused) {
    paused_ = paused;
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::moveOrigin(Nanos by) {
    // Sample 0 stands at the origin itself.
    mixer_.setStartTime(mixer_.timeOfSample(0) + by);
}

void SdlAudio::anchor(Nanos now) {
    const Nanos head = mixer_.timeOfSample(mixer_.samplesRendered());
    moveOrigin(now - lag_.target() - head);
    lag_.reset();
}

void SDLCALL SdlAudio::callback(void* self, Uint8* stream, int len) {
    auto* me = static_cast<SdlAudio*>(self);
    me->fill(reinterpret_cast<int16_t*>(stream), size_t(len) / sizeof(int16_t));
    if (me->options_.afterBuffer) me->options_.afterBuffer();
}

Nanos SdlAudio::bufferDuration() const { return durationOfFrames(bufferFrames_, rate_); }

void SdlAudio::fill(int16_t* out, size_t frames) {
    const Nanos now = clock_.wallNow();
    if (mixer_.idle() || (mixer_.silent() && output_->atRest())) {
        // Nothing sounds or waits to, and the resampler holds nothing but silence: silence,
        // without running the chip or the resampler. The origin follows the clock (as the
        // window's clock jumps when a key ends a long quiet sleep), so the next write made is
        // rendered exactly the lag after it.
        std::memset(out, 0, frames * sizeof(int16_t));
        anchor(now);
        quietBuffers_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    quietBuffers_.store(0, std::memory_order_relaxed);
    if (mixer_.silent()) {
        anchor(now);  // the resampler's last sounds fade out; the origin may still follow
    } else {
        const Nanos head = mixer_.timeOfSample(mixer_.samplesRendered());
        if (Nanos shift = lag_.correction(now - head)) moveOrigin(shift);
    }

    const uint64_t first = mixer_.samplesRendered();
    output_->produce(out, frames);
    if (options_.tap) options_.tap(out, frames, first, clock_.wallNow());
}

}  // namespace platform
