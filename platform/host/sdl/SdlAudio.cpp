#include "platform/host/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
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
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(nullptr, &spec, 0) == 0 && spec.freq >= 8000 && spec.freq <= 384000)
        return spec.freq;
    return int(std::lround(Mixer::kSampleRate));
}

}  // namespace

SdlAudio::SdlAudio(Mixer& mixer, const Clock& clock, const SdlAudioOptions& options)
    : mixer_(mixer), clock_(clock), options_(options), lag_(0, 0) {}

std::unique_ptr<SdlAudio> SdlAudio::open(Mixer& mixer, const Clock& clock,
                                         const SdlAudioOptions& options, std::string* error) {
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
    // The callback's user data must exist before the device does.
    std::unique_ptr<SdlAudio> self(new SdlAudio(mixer, clock, options));

    SDL_AudioSpec want{};
    want.freq = options.rate > 0 ? options.rate : deviceRate();
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // SDL 2 takes only a power of two here; another size has been seen to corrupt its device
    // state (a crash when the device closes), so it is rounded down to one.
    want.samples = Uint16(std::bit_floor(unsigned(std::clamp(options.bufferFrames, 64, 8192))));
    want.callback = &SdlAudio::callback;
    want.userdata = self.get();
    // Format and channels stay ours. The rate may follow the device (we resample, better than
    // SDL would), and so may the buffer size, so that callbacks come one per device period
    // instead of in bursts, which would need a longer lag.
    SDL_AudioSpec got{};
    self->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                                        SDL_AUDIO_ALLOW_SAMPLES_CHANGE | SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (self->device_ == 0) {
        if (error) *error = reason("no audio device");
        self.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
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

    // The device is still paused, so nothing renders before the origin is set.
    self->anchor(clock.wallNow());
    SDL_PauseAudioDevice(self->device_, 0);
    return self;
}

SdlAudio::~SdlAudio() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // returns once the audio thread has left the callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

const char* SdlAudio::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

void SdlAudio::pause(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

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
    static_cast<SdlAudio*>(self)->fill(reinterpret_cast<int16_t*>(stream),
                                       size_t(len) / sizeof(int16_t));
}

void SdlAudio::fill(int16_t* out, size_t frames) {
    const Nanos now = clock_.wallNow();
    if (mixer_.idle()) {
        // Nothing was ever played: silence, and the origin follows the clock, so the first
        // write made is rendered exactly the lag after it.
        std::memset(out, 0, frames * sizeof(int16_t));
        anchor(now);
        return;
    }
    if (mixer_.silent()) {
        // Nothing sounds or waits to: the origin may follow the clock at no cost, as the
        // window's clock jumps when a key ends a long quiet sleep.
        anchor(now);
    } else {
        const Nanos head = mixer_.timeOfSample(mixer_.samplesRendered());
        if (Nanos shift = lag_.correction(now - head)) moveOrigin(shift);
    }

    const uint64_t first = mixer_.samplesRendered();
    output_->produce(out, frames);
    if (options_.tap) options_.tap(out, frames, first, clock_.wallNow());
}

}  // namespace platform
