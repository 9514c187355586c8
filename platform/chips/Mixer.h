#pragma once
// The sound that leaves the machine: the FM chip and the Sound Blaster's DAC mixed into one mono
// stream at the chip's own rate.
//
// Devices on the game thread hand in what they do, stamped with the machine time at which they
// did it; the renderer (the audio thread of the windowed host, or the headless host itself) plays
// those changes at exactly that sample, so music keeps its rhythm however the game thread jitters.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/chips/Opl2.h"
#include "platform/machine/Clock.h"

namespace platform {

class Mixer {
public:
    static constexpr double kSampleRate = chips::Opl2::kSampleRate;

    Mixer();
    ~Mixer();

    // --- any thread: changes stamped with machine time ---
    void oplWrite(Nanos t, uint8_t reg, uint8_t value);
    // One DMA transfer reaching the DAC: unsigned 8-bit samples (80h silence), one every
    // periodNanos from t on.
    void dacPlay(Nanos t, Nanos periodNanos, std::vector<uint8_t> samples);
    void dacStop(Nanos t);              // the DSP halted or was reset
    void dacSpeaker(Nanos t, bool on);  // D1h/D3h: the DAC's output stage
    // The BIOS's error beep on the PC's own speaker (a key that found the keyboard buffer full):
    // a square wave of kBeepHz for kBeepLength from t.
    void speakerBeep(Nanos t);
    static constexpr int kBeepHz = 896;  // timer 2 divided by 1,331
    static constexpr Nanos kBeepLength = kSecond / 12;
    // Sees every register write as it arrives, for tools that record what the chip was given.
    using OplTap = std::function<void(Nanos t, uint8_t reg, uint8_t value)>;
    void setOplTap(OplTap tap) { oplTap_ = std::move(tap); }

    // --- the renderer ---
    // The next frames of output. Sample n stands for machine time n / kSampleRate (plus the
    // start offset); every change stamped up to that time is applied before it is produced.
    void render(int16_t* out, size_t frames);
    // Renders every sample whose time has come by t and appends them to out.
    void renderUntil(Nanos t, std::vector<int16_t>& out);
    // Moves the renderer's time origin (the windowed host starts it a latency behind the clock).
    void setStartTime(Nanos t) { startTime_ = t; }
    uint64_t samplesRendered() const { return rendered_; }
    Nanos timeOfSample(uint64_t n) const;
    // Whether any FM output has ever been asked for: lets hosts skip rendering when nothing
    // ever played.
    bool idle() const;
    // Whether the output is 0 and stays so until a change is handed in: as the last render left
    // it, the chip silent, the DAC and the output stage at rest, no change waiting. Any thread.
    bool silent() const;
    // While silent(): the next frames, all 0, passed over without producing them (the chip's
    // clocks move on as in render()). What a host does with most of a game's sound.
    void rest(size_t frames);
    // Like renderUntil, but while silent(): the number of samples, all 0, up to t.
    size_t restUntil(Nanos t);
    // Called on the thread that hands in a change, whenever one is handed in; a host whose
    // device sleeps through silence wakes it here.
    void setOnChange(std::function<void()> hook) { onChange_ = std::move(hook); }

private:
    enum class Kind : uint8_t { Opl, DacPlay, DacStop, Speaker, Beep };
    struct Event {
        Nanos time;
        Kind kind;
        uint8_t reg = 0, value = 0;
        Nanos period = 0;
        std::shared_ptr<const std::vector<uint8_t>> samples;
    };
    struct Voice {
        Nanos start = 0, period = 0;
        std::shared_ptr<const std::vector<uint8_t>> samples;
    };
    void push(Event e);
    void apply(const Event& e);
    int16_t dacInput(Nanos t);
    int dacSample(uint64_t n);
    int beepSample(uint64_t n) const;
    bool dacSilent() const;
    uint64_t firstSampleAtOrAfter(Nanos t) const;
    template <class Sample>
    void couple(int16_t* out, const Sample* mixed, size_t n);  // the AC-coupled output stage

    uint64_t samplesUpTo(Nanos t) const;  // how many samples stand at or before t

    OplTap oplTap_;
    std::function<void()> onChange_;
    mutable std::mutex mutex_;
    std::deque<Event> incoming_;  // guarded by mutex_
    std::deque<Event> pending_;   // the renderer's own, in time order
    chips::Opl2 opl_;
    std::deque<Voice> voices_;  // transfers queued on the DAC, back to back
    bool speaker_ = false;
    // The card's output filter: two poles near 4 kHz take the steps of the 8-bit DAC's
    // sample-and-hold off, as the analogue stage of the card did.
    float dacStage1_ = 0, dacStage2_ = 0;
    // The output's coupling capacitor: the high-pass's last output and input.
    float coupling_ = 0;
    int couplingInput_ = 0;
    uint64_t beepStart_ = 0, beepEnd_ = 0;  // the samples the PC's speaker beeps over
    uint64_t rendered_ = 0;
    Nanos startTime_ = 0;
    bool everWritten_ = false;
    std::atomic<bool> restsAfterRender_ = true;  // what silent() reads of the renderer's state
};

}  // namespace platform
