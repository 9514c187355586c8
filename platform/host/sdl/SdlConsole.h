#pragma once
// The windowed host's display and keyboard: an SDL window showing the adapter's 640x480 picture,
// and the window's key presses fed into the BIOS keyboard buffer.
//
// A waiting game must cost next to nothing, so the window does as little as it can: it repaints
// only the rows of the picture that changed since it last showed it, shows a frame only when
// something changed, and asks the window system for events at most once per real sleep of the
// clock rather than at every 0.5 ms keyboard poll. While nothing sounds, the clock may sleep in
// the window's event queue, so a key press wakes the game at once (see pace).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/DirtyRows.h"
#include "platform/host/KeyRepeat.h"
#include "platform/host/Typematic.h"
#include "platform/host/sdl/SdlHandles.h"
#include "platform/host/sdl/SdlKeys.h"
#include "platform/host/sdl/WindowFit.h"
#include "platform/host/sdl/WindowManager.h"
#include "platform/kits/Console.h"

union SDL_Event;

namespace platform {

struct SdlOptions {
    std::string title = "space4";
    bool fullscreen = false;  // start on the whole display
    Scaling scaling = Scaling::Integer;
    bool smooth = false;  // false: sharp pixels (nearest); true: filtered
    bool pauseOnFocusLoss = false;
    KeyRepeat keyRepeat = KeyRepeat::Dos;    // whose repeats a held key makes (see Typematic)
    std::filesystem::path icon;              // PNG for the window's icon; empty: none
    std::filesystem::path screenshotFolder;  // empty: defaultScreenshotFolder()
    // Called when the game is paused (true) and goes on again (false): the machine clock and the
    // sound must stop and start with it.
    std::function<void(bool paused)> onPause;
    // Called when a key finds the keyboard buffer full and is lost, at that machine time: the
    // BIOS beeped on the PC's speaker.
    std::function<void(Nanos)> onKeyLost;
    // A key of the narrator's was pressed (Ctrl+R, Ctrl+S, Ctrl).
    std::function<void(SpeechKey key)> onSpeechKey;
};

class SdlConsole final : public Console, public WaitHost {
public:
    // Opens the window. Null, with the reason in *error, when no display can be opened; SDL's
    // video is shut down again then.
    static std::unique_ptr<SdlConsole> open(const SdlOptions& options, std::string* error = nullptr);
    ~SdlConsole() override;
    SdlConsole(const SdlConsole&) = delete;
    SdlConsole& operator=(const SdlConsole&) = delete;

    void present(const Frame& frame, Nanos now) override;
    void pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) override;
    void textOut(std::string_view text) override;

    bool fullscreen() const { return fullscreen_; }
    bool paused() const { return paused_; }
    const std::filesystem::path& screenshotFolder() const { return screenshotFolder_; }
    void setTitle(const std::string& title);
    // Paces the window by the machine's clock: frames the machine drew ahead of the wall are
    // shown at their own moment, and while quiet() answers true (nothing can be heard) the
    // clock's long sleeps wait on the window's events, so a key ends them.
    void pace(PacedClock& clock, std::function<bool()> quiet);

    // The clock's sleeps (WaitHost).
    bool quiet() override { return quiet_(); }
    // The clock's quiet sleep: handles the window's events until the wall reaches until; true
    // as soon as something needs the game (a key, the window closed, a pause).
    bool waitForInput(std::chrono::steady_clock::time_point until) override;
    Nanos nextTimedInput() const override;
    void waitForSound(std::chrono::steady_clock::time_point until) override;
    Nanos soundLead() const override { return soundLead_; }
    // Any thread: the audio device took a buffer. From setSoundBuffer on, the game's sleeps
    // with sound end at the device's call instead of on a timer of their own, so one wake-up
    // serves both threads: the machine runs a little more than two of the device's buffers
    // (each `buffer` long) ahead of the wall and wakes at every other call.
    void soundTick();
    void setSoundBuffer(Nanos buffer) {
        soundBuffer_ = buffer + 2 * kMillisecond;
        soundLead_ = 2 * buffer + 4 * kMillisecond;
    }

private:
    explicit SdlConsole(const SdlOptions& options);
    void fitFrame();
    // Handles the events waiting, at most once per kPumpInterval of machine time unless forced.
    void pumpEvents(const Frame& frame, Nanos now, bool force);
    void handle(const SDL_Event& event, const Frame& frame);
    // Every key the game is to see enters here, and only here.
    void typed(std::string key);
    void setPaused(bool paused);
    void waitWhilePaused(const Frame& frame);
    void keyDown(const SDL_Event& event, const Frame& frame);
    void textInput(const SDL_Event& event);
    void enterRepeats(KeyBuffer& buffer, Nanos now);
    void enter(KeyBuffer& buffer, std::string key, Nanos now);  // a full buffer loses it, with a beep
    Nanos machineNow() const;
    bool changedSinceShown(const Frame& frame) const;
    void show(const Frame& frame, Nanos now);          // repaints what changed
    void repaintAll();                                 // the whole window, from the converted picture
    void paintRows(RowSpan rows, ColumnSpan columns);  // that part of the picture onto the window
    std::array<uint32_t, 256> coloursFor(const Frame& frame) const;
    void toggleFullscreen();
    void saveScreenshot(const Frame& frame);
    void quitIfAsked();
    void updateTitle();

    SdlOptions options_;
    PacedClock* clock_ = nullptr;
    std::function<bool()> quiet_ = [] { return false; };
    Typematic typematic_;
    Nanos soundLead_ = 0;
    Nanos soundBuffer_ = 0;
    std::mutex soundMutex_;
    std::condition_variable soundTicked_;
    uint64_t soundTicks_ = 0;                                        // guarded by soundMutex_
    std::atomic<std::chrono::steady_clock::rep> soundWakeFrom_ = 0;  // the wall's moment
    // The desktop's repeat of a key came down: its text, which follows, is dropped too.
    bool dropRepeatText_ = false;
    // A key came down whose character comes as text next: the key that then repeats.
    std::optional<uint32_t> awaitingText_;
    Nanos polledAt_ = 0;                // the machine time of the last keyboard read or frame
    const Frame* lastFrame_ = nullptr;  // what the game showed last, for host keys met in a sleep
    SdlSubsystems video_;               // first in, last out: the objects below are made with it
    SdlWindowPtr window_;
    // With a graphics processor the renderer scales one 640x480 texture; without one the picture
    // is scaled straight onto the window's surface, and only the changed part is sent to the
    // window system.
    SdlRendererPtr renderer_;
    SdlTexturePtr texture_;
    SdlSurfacePtr picture_;  // the converted picture, in the window surface's format
    std::unique_ptr<EventGate> events_;
    std::filesystem::path screenshotFolder_;

    // Keys typed while the game was not reading the keyboard (during a present), as the
    // keyboard interrupt would have stored them; they reach the buffer at the next read.
    std::deque<std::string> typed_;

    ShownFrame shown_;
    bool presented_ = false;        // whether any frame has been shown
    uint64_t presentedSerial_ = 0;  // the frame last shown
    Nanos presentedAt_ = 0;
    Nanos pumpedAt_ = 0;
    std::chrono::steady_clock::time_point fullPumpAt_{};  // wall time: the screen saver keeps it
    std::chrono::steady_clock::time_point lookedAt_{};    // the connection, by the wall too
    bool pumpedOnce_ = false;
    bool fullscreen_ = false;
    bool fakeFullscreen_ = false;  // fullscreen made by hand: no window manager to do it
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
    bool paused_ = false;
    bool pausedByFocus_ = false;
    bool redraw_ = false;                 // the window was exposed or resized
    std::optional<Viewport> frameToFit_;  // the work area, until the window manager's frame is known
    bool quit_ = false;                   // the window was closed: the next call ends the run
};

}  // namespace platform
