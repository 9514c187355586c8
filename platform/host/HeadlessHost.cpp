#include "platform/host/HeadlessHost.h"

#include "platform/chips/Mixer.h"
#include "platform/host/Gain.h"
#include "platform/host/HeadlessConsole.h"
#include "platform/host/Png.h"
#include "platform/host/ScriptFiles.h"
#include "platform/host/SpeechTranscript.h"
#include "platform/host/TraceWriter.h"
#include "platform/pc/Pc.h"

namespace platform {

namespace {

class HeadlessHost final : public Host {
public:
    std::optional<int> open(Options& options, std::chrono::steady_clock::time_point) override {
        options_ = &options;
        const Tell tell = [this](const std::string& m) { this->tell(m); };
        scriptName_ = options.keysFile ? *options.keysFile : "key script";
        script_ = options.keysFile ? loadScriptFile(*options.keysFile, tell)
                                   : loadScript(options.keys.value_or(""), scriptName_, tell);
        if (!script_) return 2;
        std::string error;
        if (!trace_.open(options.trace, &error)) {
            this->tell("cannot write the trace to " + options.trace + ": " + error);
            return 2;
        }
        // The console and the PC each hold a whole frame (300 KB): on the heap, so that the
        // program starts on a small stack.
        console_ = std::make_unique<HeadlessConsole>(script_->reader(), script_->facts().timesOfDay);
        if (script_->facts().version) console_->endWhenTimesRunOut();
        console_->onDrift([this, tell](size_t position, Nanos now, Nanos recorded) {
            tellDrift(tell, *script_, scriptName_, position, now, recorded);
        });
        if (options.trace == "-") console_->setEchoText(false);  // the trace's print lines say it
        if (!options.screenshot.empty()) console_->keepPresentedFrames();
        if (options.realtime) clock_ = std::make_unique<RealClock>();
        else clock_ = std::make_unique<VirtualClock>();
        // Without a sound card the mixer hears nothing, so the WAV holds the run's silence.
        if (!options.audioOut.empty()) {
            mixer_ = std::make_unique<Mixer>();
            // Unity gain unless a volume is asked for, so that recordings compare with the chips'.
            if (options.isGiven("volume")) console_->setAudioGain(volumeGain(options.volume));
            if (!console_->recordAudio(*mixer_, options.audioOut, &error)) {
                this->tell("cannot write audio to " + options.audioOut + ": " + error);
                return 2;
            }
        }
        // Headless, the narrator speaks into its transcript only.
        if (!options.speechOut.empty()) {
            transcript_ = std::make_unique<SpeechTranscript>(options.speechRate);
            if (!transcript_->open(options.speechOut, &error)) {
                this->tell("cannot write the speech transcript to " + options.speechOut + ": " + error);
                return 2;
            }
        }
        return std::nullopt;
    }

    Voice* voice() override { return transcript_.get(); }
    void onSpeechKey(std::function<void(SpeechKey)> press) override {
        console_->onHostKey([press = std::move(press)](const std::string& name) {
            SpeechKey key;
            if (speechKeyNamed(name, key)) press(key);
        });
    }

    Clock& clock() override { return *clock_; }
    Console& console() override { return *console_; }
    Trace& trace() override { return trace_; }
    bool soundCard() const override { return !options_->nosound; }
    Mixer* mixer() override { return options_->nosound ? nullptr : mixer_.get(); }
    const ScriptFacts* facts() const override { return &script_->facts(); }

    int finish(Pc& pc, const Ending& ending) override {
        int status = ending.status;
        std::string error;
        if (mixer_ && !console_->finishAudio(pc.machine.now(), &error))
            status = outputFailed("audio", options_->audioOut, error);
        if (!options_->screenshot.empty() && !writeScreenshot(&error)) {
            tell("cannot write the screenshot " + error);
            status = 1;
        }
        if (transcript_ && !transcript_->finish(&error))
            status = outputFailed("the speech transcript", options_->speechOut, error);
        if (!trace_.finish(&error))
            status = outputFailed("the trace", options_->trace == "-" ? "standard output" : options_->trace,
                                  error);
        return status;
    }

private:
    // An output of the run that could not be written whole: said, and the run's exit status is
    // not 0 whatever the game's was.
    int outputFailed(const std::string& what, const std::string& path, const std::string& why) {
        tell("cannot write " + what + " to " + path + ": " + why);
        return 1;
    }

    // The last picture shown; black when the screen showed none (text mode, the display off).
    bool writeScreenshot(std::string* error) {
        const auto black = std::make_unique<Frame>();
        const Frame* frame = console_->lastPresented();
        return writeScreenPng(options_->screenshot, frame ? *frame : *black, error);
    }

    const Options* options_ = nullptr;
    std::optional<KeyScript> script_;
    std::string scriptName_;
    TraceWriter trace_;
    std::unique_ptr<HeadlessConsole> console_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<SpeechTranscript> transcript_;
};

}  // namespace

std::unique_ptr<Host> makeHeadlessHost() { return std::make_unique<HeadlessHost>(); }

}  // namespace platform
