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
        std::string error;
        auto window = SdlConsole::open(sdlOptions, &error);
        window_ = window.get();
        if (window) {
            if (!options.nosound) openAudio(options);
            // Nothing can be heard without a card, or while the card is silent.
            window->pace(*clock_, [m = mixer_.get()] { return !m || m->silent(); });
            console_ = std::make_unique<FirstPictureWatch>(std::move(window), *clock_);
        } else {
            this->tell(error + "; try --headless");
            console_ = std::make_unique<NoDisplayConsole>();
        }
        if (replay_) startReplay(options, sdlOptions.title, tell);
        return std::nullopt;
    }

    Clock& clock() override { return *clock_; }
    Console& console() override { return replayer_ ? static_cast<Console&>(*replayer_) : *console_; }
    Trace& trace() override { return trace_; }
    // No audio device (or --nosound): no sound card in the machine. A replay builds the card it
    // recorded even so; its sound then goes nowhere.
    bool soundCard() const override { return mixer_ != nullptr; }
    Mixer* mixer() override { return mixer_.get(); }
    const ScriptFacts* facts() const override { return replay_ ? &replay_->facts() : nullptr; }

    int finish(Pc&, const Ending& ending) override {
        audio_.reset();  // before the machine it reads from goes
        return ending.status;
    }

private:
    void openAudio(const Options& options) {
        mixer_ = std::make_unique<Mixer>();
        SdlAudioOptions audioOptions;
        audioOptions.gain = volumeGain(options.volume);
        std::string error;
        audio_ = SdlAudio::open(*mixer_, *clock_, audioOptions, &error);
        if (!audio_) {
            // No audio device: no sound card in the machine, and the player is told why.
            tell(error + "; playing without sound");
            mixer_.reset();
        }
    }

    void startReplay(const Options& options, const std::string& title, const Tell& tell) {
        replayer_ = std::make_unique<ReplayConsole>(*console_, replay_->reader(), replay_->facts().timesOfDay);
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
    std::unique_ptr<Console> console_;
    std::unique_ptr<ReplayConsole> replayer_;
    Trace trace_;  // the window traces nothing
};

}  // namespace

std::unique_ptr<Host> makeWindowHost() { return std::make_unique<WindowHost>(); }

}  // namespace platform
