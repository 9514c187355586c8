#pragma once
// The headless host: no window, no audio device. Keys come from a script, typed by a patient
// typist; what the screen showed last and all sound can be captured.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chips/Mixer.h"
#include "platform/host/KeyScript.h"
#include "platform/host/ScriptFeeder.h"
#include "platform/host/Wav.h"
#include "platform/kits/Console.h"

namespace platform {

class HeadlessConsole final : public Console {
public:
    explicit HeadlessConsole(KeyScriptReader script, std::vector<uint32_t> timesOfDay = {});

    // Keeps a copy of each presented frame for the screenshot at the end.
    void keepPresentedFrames() { keepFrames_ = true; }
    // Renders the mixer's output into a WAV file as machine time passes.
    bool recordAudio(Mixer& mixer, const std::string& path, std::string* error);
    bool finishAudio(Nanos now, std::string* error);  // false: the WAV could not be written whole
    // The recording's amplitude factor (1: the mixer's own output).
    void setAudioGain(double gain) { audioGain_ = gain; }
    // Echo of the text screen on standard output (on by default).
    void setEchoText(bool on) { echoText_ = on; }

    void present(const Frame& frame, Nanos now) override;
    void pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) override;
    void keyTaken(const std::string& key, Nanos now) override;
    void textOut(std::string_view text) override;
    // The script's times of day in order, then the host's. A recording that has none left ends
    // the run there: what the game does next was not recorded.
    uint32_t timeOfDay() override;
    void endWhenTimesRunOut() { recording_ = true; }

    // Told once when the game's keyboard read of a recorded key comes at another machine time
    // than the recording says (the replay has left the recorded game).
    void onDrift(std::function<void(size_t position, Nanos now, Nanos recorded)> tell) {
        feeder_.onDrift = std::move(tell);
    }

    // The script's keys that the host keeps for itself (<speech-repeat> ...), by name.
    void onHostKey(std::function<void(const std::string& name)> press) {
        feeder_.onHostKey = std::move(press);
    }

    // The last frame the screen showed (black when the display was off or in text mode).
    const Frame* lastPresented() const { return presented_ ? &*presented_ : nullptr; }

private:
    void renderAudio(Nanos now);

    ScriptFeeder feeder_;
    bool recording_ = false;

    bool keepFrames_ = false;
    std::optional<Frame> presented_;
    uint64_t presentedSerial_ = UINT64_MAX;
    Nanos lastPresent_ = 0;

    Mixer* mixer_ = nullptr;
    WavWriter wav_;
    double audioGain_ = 1.0;
    std::vector<int16_t> samples_;
    bool echoText_ = true;
};

}  // namespace platform
