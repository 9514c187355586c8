#pragma once
// The browser page as the PC's screen, keyboard and speaker. The game runs on the page's one
// thread; every wait hands the thread back to the browser (WebClock), and key events, which the
// browser delivers meanwhile, wait here until the game next reads the keyboard.
//
// A page opened with a key script types it first, with the same typist as the headless host
// (so the same seed and keys bring the same screens), then hands the keyboard to the player.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chips/Mixer.h"
#include "platform/host/DirtyRows.h"
#include "platform/host/HeadlessConsole.h"
#include "platform/host/KeyScript.h"
#include "platform/host/web/DriveWatch.h"
#include "platform/host/web/SincResampler.h"
#include "platform/host/speech/SpeechKey.h"
#include "platform/host/web/WebClock.h"
#include "platform/kits/Console.h"

namespace platform {

class WebConsole final : public Console {
public:
    // mixer: the machine's sound, or null for a machine without a sound card.
    WebConsole(WebClock& clock, Mixer* mixer, std::optional<KeyScript> script, std::filesystem::path driveC);
    ~WebConsole() override;

    void present(const Frame& frame, Nanos now) override;
    void pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) override;
    void keyTaken(const std::string& key, Nanos now) override;
    void textOut(std::string_view text) override;

    // The narrator's keys, from the player or from the page's key script.
    void onSpeechKey(std::function<void(SpeechKey key)> press);

    // The program has ended: the last copy of drive C: and the page told.
    void finish(const std::string& message);
    // A save is in place: drive C: is copied to the browser's storage, waited for; 0, or an errno
    // when the copy failed (see page::keepDriveC). The drive as it then stands needs no copy more.
    int keepDrive();

private:
    static int onKeyDown(int eventType, const void* event, void* self);
    void playerKey(const std::string& dosKey);
    void pumpAudio(Nanos now);
    void handSamples();
    void drawCanvas();  // the rows changed since it was last drawn
    void watchDrive(Nanos now);

    WebClock& clock_;
    Mixer* mixer_;
    std::function<void(SpeechKey)> speechKey_;
    std::optional<HeadlessConsole> script_;  // the page's key script, while it lasts
    std::deque<std::string> typed_;          // the player's keys not yet read by the game
    bool audioStarted_ = false;
    std::vector<int16_t> samples_;            // at the chip's rate
    std::optional<SincResampler> resampler_;  // to the output's rate, where it differs
    std::vector<int16_t> converted_;

    std::vector<uint8_t> rgba_;          // the canvas's picture
    std::unique_ptr<ShownFrame> shown_;  // what it is made from (on the heap: the page's stack is small)
    uint64_t shownSerial_ = UINT64_MAX;
    RowSpan dirty_;  // the rows the canvas has not been given yet
    Nanos lastShown_ = 0;

    DriveWatch drive_;
    Nanos lastDriveCheck_ = 0;
    Nanos lastPauseCheck_ = 0;
};

}  // namespace platform
