#include "platform/host/web/WebHost.h"

#include "platform/chips/Mixer.h"
#include "platform/host/ScriptFiles.h"
#include "platform/host/web/PageBridge.h"
#include "platform/host/web/PageVoice.h"
#include "platform/host/web/WebClock.h"
#include "platform/host/web/WebConsole.h"
#include "platform/pc/Pc.h"

namespace platform {

namespace {

class WebHost final : public Host {
public:
    std::optional<int> open(Options& options, std::chrono::steady_clock::time_point) override {
        // A page without keys= has no script; keys= with nothing after it is an empty one, used
        // up the first time the game reads the keyboard.
        std::optional<KeyScript> script;
        if (options.keys) {
            script = loadScript(*options.keys, "key script", [this](const std::string& m) { tell(m); });
            if (!script) return 2;
        }
        sound_ = !options.nosound;
        if (sound_) mixer_ = std::make_unique<Mixer>();
        console_ = std::make_unique<WebConsole>(clock_, mixer_.get(), std::move(script), options.driveC);
        return std::nullopt;
    }

    Clock& clock() override { return clock_; }
    Console& console() override { return *console_; }
    Trace& trace() override { return trace_; }
    bool soundCard() const override { return sound_; }
    Mixer* mixer() override { return mixer_.get(); }
    // The narrator always listens; the page's speech setting decides whether it is heard.
    Voice* voice() override { return &voice_; }
    void onSpeechKey(std::function<void(SpeechKey)> press) override {
        console_->onSpeechKey(std::move(press));
    }

    // A save counts once it is in the browser's storage: a failure there fails the save.
    void attach(Pc& pc) override {
        pc.dos.setKeepHook([console = console_.get()] { return console->keepDrive(); });
    }

    int finish(Pc&, const Ending& ending) override {
        const std::string message = ending.error.empty()
                                        ? "The game has ended. Reload the page to play again."
                                        : "space4 stopped: " + ending.error;
        if (ending.error.empty()) reportToPlayer(message);
        console_->finish(message);
        return 0;
    }

    void tell(const std::string& message) override {
        Host::tell(message);
        page::tell(message);
    }

private:
    WebClock clock_;
    bool sound_ = true;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<WebConsole> console_;
    Trace trace_;  // the page traces nothing
    PageVoice voice_;
};

}  // namespace

std::unique_ptr<Host> makeWebHost() { return std::make_unique<WebHost>(); }

}  // namespace platform
