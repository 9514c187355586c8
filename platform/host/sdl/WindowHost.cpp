#include "platform/host/sdl/WindowHost.h"

#include <thread>

#include "platform/chips/Mixer.h"
#include "platform/host/Gain.h"
#include "platform/host/LaunchClock.h"
#include "platform/host/NoDisplayConsole.h"
#include "platform/host/ReplayConsole.h"
#include "platform/host/ScriptFiles.h"
#include "platform/host/sdl/SdlAudio.h"
#include "platform/host/sdl/SdlConsole.h"
#include "platform/host/speech/SpeechDispatcher.h"

namespace platform {

namespace {

SdlOptions windowOptions(const Options& options) {
    SdlOptions window;
    window.fullscreen = options.fullscreen;
    window.scaling = options.integerScaling ? Scaling::Integer : Scaling::Fit;
    window.smooth = options.smooth;
    window.pauseOnFocusLoss = options.pauseOnFocusLoss;
    window.keyRepeat = options.keyRepeat;
    window.icon = options.dataDir / "icons" / "space4.png";
    return window;
}

class WindowHost final : public Host {
public:
    std::optional<int> open(Options& options, std::chrono::steady_clock::time_point launched) override {
        const Tell tell = [this](const std::string& m) { this->tell(m); };
        if (!options.replay.empty() && !(replay_ = loadScriptFile(options.replay, tell))) return 2;
        // The machine is switched on at launch; the window is made during its first, unseen moments.
        clock_ = std::make_unique<LaunchClock>(launched);
        SdlOptions sdlOptions = windowOptions(options);
        title_ = sdlOptions.title;
        // Paused, the machine stands still: no time passes for it and the sound device is stopped
        // (in that order, as the audio thread reads the clock).
        sdlOptions.onPause = [this](bool paused) {
            if (paused) {
                if (audio_) audio_->pause(true);
                clock_->pause();
            } else {
                clock_->resume();
                if (audio_) audio_->pause(false);
            }
        };
        // The BIOS beeps on the PC's speaker for a key that finds the keyboard buffer full.
        sdlOptions.onKeyLost = [this](Nanos t) {
            if (mixer_) mixer_->speakerBeep(t);
        };
        sdlOptions.onSpeechKey = [this](SpeechKey key) {
            if (speechKey_) speechKey_(key);
        };
        // The narrator speaks through speech-dispatcher; without it the game plays on, silent.
        std::string error;
        if (options.speech && !(speech_ = SpeechDispatcher::open(options.speechRate, tell, &error)))
            this->tell("no speech: " + error);
        auto window = SdlConsole::open(sdlOptions, &error);
        window_ = window.get();
        // A recording made without a card replays without one: no audio device to open.
        const bool recordedCard = !(replay_ && replay_->facts().sound && !replay_->facts().sound->present);
        if (window) {
            if (!options.nosound && recordedCard) openAudio(options);
            // Nothing can be heard without a card, or while the card is silent; through a long
            // silence the audio device rests.
            window->pace(*clock_, [m = mixer_.get(), a = audio_.get()] {
                if (a) a->restIfLongSilent();
                return !m || m->silent();
            });
            console_ = std::make_unique<FirstPictureWatch>(std::move(window), *clock_);
        } else {
            // The one thing missing is the display: the machine keeps its card (its sound goes
            // nowhere), so the game says only that it found no VGA.
            this->tell(error + "; try --headless");
            console_ = std::make_unique<NoDisplayConsole>();
            silentCard_ = !options.nosound;
        }
        if (replay_) startReplay(options, sdlOptions.title, tell);
        return std::nullopt;
    }

    Clock& clock() override { return *clock_; }
    Console& console() override { return replayer_ ? static_cast<Console&>(*replayer_) : *console_; }
    Trace& trace() override { return trace_; }
    // No audio device (or --nosound): no sound card in the machine. A replay builds the card it
    // recorded even so; its sound then goes nowhere.
    bool soundCard() const override { return mixer_ != nullptr || silentCard_; }
    Mixer* mixer() override { return mixer_.get(); }
    const ScriptFacts* facts() const override { return replay_ ? &replay_->facts() : nullptr; }
    Voice* voice() override { return speech_.get(); }
    void onSpeechKey(std::function<void(SpeechKey)> press) override { speechKey_ = std::move(press); }

    void recordingFailed(const std::string& why) override {
        if (window_) window_->setTitle(title_ + " - the recording stopped: " + why);
    }

    int finish(Pc&, const Ending& ending) override {
        audio_.reset();  // before the machine it reads from goes
        return ending.status;
    }

private:
    void openAudio(const Options& options) {
        mixer_ = std::make_unique<Mixer>();
        SdlAudioOptions audioOptions;
        audioOptions.gain = volumeGain(options.volume);
        audioOptions.afterBuffer = [w = window_] { w->soundTick(); };
        std::string error;
        audio_ = SdlAudio::open(*mixer_, *clock_, audioOptions, &error);
        if (!audio_) {
            // No audio device: no sound card in the machine, and the player is told why.
            tell(error + "; playing without sound");
            mixer_.reset();
            return;
        }
        // With sound the game sleeps until the device takes a buffer: the device's call, not a
        // timer, wakes it.
        window_->setSoundBuffer(audio_->bufferDuration());
    }

    void startReplay(const Options& options, const std::string& title, const Tell& tell) {
        replayer_ =
            std::make_unique<ReplayConsole>(*console_, replay_->reader(), replay_->facts().timesOfDay);
        replayer_->onDrift([this, tell, name = options.replay](size_t position, Nanos now, Nanos recorded) {
            tellDrift(tell, *replay_, name, position, now, recorded);
        });
        if (window_) {
            replayer_->say = [sdl = window_, title](const std::string& line) {
                sdl->setTitle(line.empty() ? title : line);
            };
            replayer_->idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(15)); };
        }
    }

    std::optional<KeyScript> replay_;
    std::unique_ptr<LaunchClock> clock_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<SdlAudio> audio_;
    SdlConsole* window_ = nullptr;  // owned by console_; null when no window could be opened
    bool silentCard_ = false;       // a card in the machine whose sound goes nowhere
    std::string title_;
    std::unique_ptr<Console> console_;
    std::unique_ptr<ReplayConsole> replayer_;
    Trace trace_;  // the window traces nothing
    std::unique_ptr<SpeechDispatcher> speech_;
    std::function<void(SpeechKey)> speechKey_;
};

}  // namespace

std::unique_ptr<Host> makeWindowHost() { return std::make_unique<WindowHost>(); }

}  // namespace platform
