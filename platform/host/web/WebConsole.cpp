#include "platform/host/web/WebConsole.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/host/FrameConvert.h"
#include "platform/host/Gain.h"
#include "platform/host/web/PageBridge.h"
#include "platform/host/web/WebKeys.h"

namespace platform {

namespace {

// Changes on drive C: reach the browser's storage within this long.
constexpr Nanos kDriveCheckPeriod = 250 * kMillisecond;

}  // namespace

WebConsole::WebConsole(WebClock& clock, Mixer* mixer, std::optional<KeyScript> script,
                       std::filesystem::path driveC)
    : clock_(clock),
      mixer_(mixer),
      rgba_(size_t(kScreenWidth) * kScreenHeight * 4),
      shown_(std::make_unique<ShownFrame>()),
      drive_(std::move(driveC)) {
    if (script) {
        script_.emplace(script->reader());
        script_->setEchoText(false);
    }
    // Before each slice of sleep, the sound up to the wall's time goes to the speaker in one
    // piece. A write that the machine stamps in the past (a timer tick served after a long
    // sleep) is played at the next sample instead of at its own.
    clock_.setBeforeSleep([this](Nanos wall) {
        pumpAudio(wall);
        handSamples();
        drawCanvas();
    });
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                    [](int type, const EmscriptenKeyboardEvent* e, void* self) -> EM_BOOL {
                                        return onKeyDown(type, e, self);
                                    });
}

WebConsole::~WebConsole() {
    clock_.setBeforeSleep(nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
}

int WebConsole::onKeyDown(int, const void* event, void* self) {
    const auto* e = static_cast<const EmscriptenKeyboardEvent*>(event);
    const WebKeyPress press = translateWebKey(e->key, e->altKey, e->ctrlKey, e->metaKey);
    auto* console = static_cast<WebConsole*>(self);
    switch (press.kind) {
    case PageKey::None: return false;  // the browser's own
    case PageKey::ToggleFullscreen:
        if (!e->repeat) page::toggleFullscreen();
        return true;
    case PageKey::Game: console->playerKey(press.dosKey); return true;  // and the page does not scroll
    case PageKey::Speech:
        // With the narrator off, Ctrl+R and Ctrl+S stay the browser's (reload, save the page).
        if (!page::speechOn()) return false;
        if (!e->repeat && console->speechKey_) console->speechKey_(press.speech);
        return press.speech != SpeechKey::Stop;  // Ctrl alone keeps its part in the browser's keys
    }
    return false;
}

void WebConsole::onSpeechKey(std::function<void(SpeechKey key)> press) {
    speechKey_ = std::move(press);
    if (script_)
        script_->onHostKey([this](const std::string& name) {
            SpeechKey key;
            if (speechKey_ && speechKeyNamed(name, key)) speechKey_(key);
        });
}

void WebConsole::playerKey(const std::string& dosKey) {
    // Browsers let a page make sound only from a player's gesture: the first key is one.
    if (mixer_ && !audioStarted_) {
        const int rate = page::startAudio();
        if (rate > 0 && rate != std::lround(Mixer::kSampleRate)) resampler_.emplace(Mixer::kSampleRate, rate);
        audioStarted_ = true;
        clock_.setSleepSlice(WebClock::kSoundSlice);
    }
    page::wake();         // the game, asleep in a wait, reads the keyboard now
    if (script_) return;  // the script has the keyboard until it is used up
    typed_.push_back(dosKey);
}

void WebConsole::present(const Frame& frame, Nanos now) {
    pumpAudio(now);
    lastShown_ = now;
    if (frame.serial == shownSerial_) return;
    shownSerial_ = frame.serial;
    // Most new frames differ from the last in a few rows (a blinking marker, a line of text):
    // only those rows are converted and handed to the canvas.
    const RowSpan rows = shown_->changedRows(frame);
    if (rows.empty()) return;
    // Drawn ahead of the wall (a quiet wait runs far ahead): the frame before this one is shown
    // meanwhile, and this one from its own moment, so a blinking marker keeps its beat.
    clock_.waitForWall(now);
    shown_->remember(frame, rows);
    // The canvas is drawn when the thread next goes back to the browser: the browser shows
    // nothing before then, so a frame that a later one replaces meanwhile is never drawn.
    dirty_ =
        dirty_.empty() ? rows : RowSpan{std::min(dirty_.first, rows.first), std::max(dirty_.last, rows.last)};
    if (script_) script_->present(frame, now);
}

void WebConsole::drawCanvas() {
    if (dirty_.empty()) return;
    // One palette for the whole picture, as the DAC shows it; black all over when none shows.
    std::array<uint32_t, 256> colours;
    if (shown_->visible()) colours = rgbaPalette(shown_->palette());
    else colours.fill(rgbaPalette({})[0]);
    convertRows(shown_->pixels(), dirty_, colours, rgba_.data(), kScreenWidth * 4);
    page::showRows(rgba_.data(), dirty_.first, dirty_.last - dirty_.first);
    dirty_ = {};
}

void WebConsole::pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) {
    // While the game polls, a changed picture reaches the screen once a retrace.
    if (frame.serial != shownSerial_ && now - lastShown_ >= kRetracePeriod) present(frame, now);
    pumpAudio(now);
    watchDrive(now);
    if (now - lastPauseCheck_ >= kRetracePeriod && (lastPauseCheck_ = now, page::pauseWanted())) {
        drawCanvas();
        page::audioPaused(true);
        clock_.pauseWhile([] { return page::pauseWanted(); });
        page::audioPaused(false);
    }
    if (script_) {
        try {
            script_->pollKeyboard(buffer, frame, now);
            return;
        } catch (const EndOfRun&) {
            script_.reset();
            page::markScriptDone();
        }
    }
    // The BIOS buffer holds 15 keys; more typed ahead are lost, as on the PC.
    while (!typed_.empty()) {
        buffer.push(std::move(typed_.front()));
        typed_.pop_front();
    }
}

void WebConsole::keyTaken(const std::string& key, Nanos now) {
    if (script_) script_->keyTaken(key, now);
}

void WebConsole::textOut(std::string_view text) {
    // The text screen is shown black, as in the window; its lines go to the browser's console.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void WebConsole::pumpAudio(Nanos now) {
    if (!mixer_) return;
    if (mixer_->idle()) {
        // Nothing was ever played: the renderer's origin follows the clock.
        mixer_->setStartTime(now);
        return;
    }
    // Rendered up to now even before the output exists, so the chip's state is current when it
    // starts; what nobody can hear yet is dropped.
    if (!audioStarted_) samples_.clear();
    mixer_->renderUntil(now, samples_);
}

void WebConsole::handSamples() {
    if (audioStarted_ && !samples_.empty()) {
        applyGain(samples_.data(), samples_.size(), volumeGain(page::volume()));
        if (resampler_) {
            converted_.clear();
            resampler_->process(samples_, converted_);
            if (!converted_.empty()) page::playSamples(converted_.data(), converted_.size());
        } else {
            page::playSamples(samples_.data(), samples_.size());
        }
    }
    samples_.clear();
}

void WebConsole::watchDrive(Nanos now) {
    if (now - lastDriveCheck_ < kDriveCheckPeriod) return;
    lastDriveCheck_ = now;
    if (drive_.changed()) page::persistDriveC();
}

int WebConsole::keepDrive() {
    const int error = page::keepDriveC();
    drive_.changed();  // copied, or put back as the storage holds it: the watch's new start
    return error;
}

void WebConsole::finish(const std::string& message) {
    drawCanvas();
    if (drive_.changed()) page::persistDriveC();
    page::tell(message);
}

}  // namespace platform
