#pragma once
// The windowed host's sound: an SDL audio device that plays what the machine's Mixer renders.
//
// The device is asked for its own rate where the audio system says it (a sound server's), else
// for the mixer's (49,716 Hz), 16-bit mono. Where the two differ, our own band-limited resampler
// (AudioOutput) converts the stream, not SDL's or the server's, which let what lies above the
// device's Nyquist frequency fold back; the buffer size is the device's own,
// so that one callback fills one device period. The renderer runs a fixed latency behind
// the machine time the wall stands at (Clock::wallNow; see RenderLag), so a register write lands
// at the sample of its stamp, however far ahead of the wall the game made it.
#include <SDL_audio.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/chips/Mixer.h"
#include "platform/host/AudioOutput.h"
#include "platform/host/sdl/RenderLag.h"
#include "platform/machine/Clock.h"

namespace platform {

struct SdlAudioOptions {
    // Asked for (a power of two); 20.6 ms at the mixer's rate. The largest that keeps a write
    // within 30 ms of the speaker: the renderer's lag is one buffer plus the slack (23.6 ms), and
    // a callback that the scheduler runs late adds to it. Each callback wakes the audio thread,
    // which costs more than the rendering on some machines: 512 frames would double that.
    int bufferFrames = 1024;
    int rate = 0;       // asked for; 0: the device's own, else the mixer's
    double gain = 1.0;  // see volumeGain
    // Slack on top of one callback buffer: how much earlier than due a callback may run, and how
    // long the game may take from reading the clock to handing in the write it stamped.
    Nanos slack = 3 * kMillisecond;
    // Called on the audio thread after each buffer is rendered, with the buffer, the number of
    // the buffer's first sample and the clock as it is handed to the device (for measuring).
    std::function<void(const int16_t* samples, size_t frames, uint64_t firstSample, Nanos handedAt)> tap;
    // Called on the audio thread at the end of every callback: the game may wake with it.
    std::function<void()> afterBuffer;
};

class SdlAudio {
public:
    // Opens and starts the default audio device for mixer, on clock (which must be the machine's
    // clock: it is read on the audio thread); both must outlive the SdlAudio. Null, with the
    // reason in *error, if no device opens; the machine then has no sound card.
    static std::unique_ptr<SdlAudio> open(Mixer& mixer, const Clock& clock,
                                          const SdlAudioOptions& options = {}, std::string* error = nullptr);
    ~SdlAudio();  // stops and closes the device
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // The lag the renderer is kept behind the clock: the write-to-render latency.
    Nanos latency() const { return lag_.target(); }
    // What the device gave: frames per callback, at its rate.
    int bufferFrames() const { return bufferFrames_; }
    int rate() const { return rate_; }
    bool resampling() const { return output_ && output_->resampling(); }
    const char* driverName() const;
    // Stops the device (silence, no callbacks) and starts it again.
    void pause(bool paused);
    // On the game's thread, where it waits: after kRestAfter of silence the device is closed,
    // and opened again when the machine next hands the mixer a change. An open stream, even a
    // silent one, costs a sound server a few percent of a core and wakes our audio thread 48
    // times a second; SDL's own pause does neither less.
    void restIfLongSilent();
    bool resting() const { return resting_; }
    Nanos bufferDuration() const;
    static constexpr Nanos kRestAfter = 2 * kSecond;

private:
    SdlAudio(Mixer& mixer, const Clock& clock, const SdlAudioOptions& options);
    static void SDLCALL callback(void* self, Uint8* stream, int len);
    void fill(int16_t* out, size_t frames);
    bool openDevice(SDL_AudioSpec want, int allowedChanges, SDL_AudioSpec& got);
    void wake();                // opens the resting device again
    void anchor(Nanos now);     // puts the renderer's head exactly the target lag behind now
    void moveOrigin(Nanos by);  // shifts the machine time of every sample yet to render

    Mixer& mixer_;
    const Clock& clock_;
    SdlAudioOptions options_;
    RenderLag lag_;  // set once the device says how long its buffer is
    SDL_AudioDeviceID device_ = 0;
    int bufferFrames_ = 0;
    int rate_ = 0;
    std::unique_ptr<AudioOutput> output_;
    std::atomic<int> quietBuffers_ = 0;  // callbacks in a row that found nothing to render
    bool resting_ = false;               // closed through a silence
    bool paused_ = false;                // by the player
};

}  // namespace platform
