#pragma once
// The headless host: no window, no audio device. Keys come from a script, typed by a patient
// typist; what the screen showed last and all sound can be captured.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chips/Mixer.h"
#include "platform/host/KeyScript.h"
#include "platform/host/Typist.h"
#include "platform/host/Wav.h"
#include "platform/kits/Console.h"

namespace platform {

class HeadlessConsole final : public Console {
public:
    explicit HeadlessConsole(KeyScriptReader script);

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

    // The last frame the screen showed (black when the display was off or in text mode).
    const Frame* lastPresented() const { return presented_ ? &*presented_ : nullptr; }

private:
    void renderAudio(Nanos now);

    KeyScriptReader script_;
    std::optional<ScriptStep> next_;   // the next step, read ahead of its time
    TypistRule typist_;
    Nanos lastTaken_ = 0;
    Nanos notBefore_ = 0;              // a <wait N> holds the next key until then
    bool waitsTaken_ = false;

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
