#pragma once
// The windowed game's clock: the machine powers on when the program is launched, while the
// window is still being made.
//
// What the machine does before its adapter first shows a picture (the sound and adapter tests in
// text mode, the mode set's clear, a picture drawn with the display off) can be neither seen nor
// heard, so that stretch of machine time is not paced against the wall: the window system's slow
// start (tens of milliseconds on X11) stands in for it. From the first picture on, machine time
// is paced as RealClock paces it, starting no earlier than launch + the machine time reached and,
// when the window came later than that, from the moment it came, so the first frames the player
// sees (a burst of lines being drawn) are never raced through. Machine time is the sum of the
// waits throughout, as on every clock.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/kits/Console.h"
#include "platform/machine/Clock.h"

namespace platform {

class LaunchClock final : public PacedClock {
public:
    explicit LaunchClock(Wall::time_point launch = Wall::now()) : launch_(launch) {}

    Nanos now() const override;  // may be read from another thread (the audio device's)
    void sleepUntil(Nanos t) override;
    Nanos wallNow() const override;
    // Both take effect once pacing starts: before that, no wait sleeps and nothing is shown early.
    void pace(WaitHost& host) override;
    void waitForWall(Nanos t) override;

    // The adapter shows its first picture, or the game waits for a key: from here on every wait
    // lasts its length of wall time. Waits first until launch + now() if that is still to come.
    void startPacing();
    // Waits until the first picture may be shown: as a RealClock runs ahead, one sleep slice
    // before launch + now(), so that painting it overlaps the rest of the wait. True when even
    // launch + now() had passed already (the window came late).
    bool awaitFirstPicture() const;
    bool pacing() const { return pacing_.load(std::memory_order_acquire); }

    // As RealClock's: the wall time between them does not count.
    void pause();
    void resume();

private:
    Wall::time_point launch_;
    std::atomic<Nanos> unpaced_ = 0;  // machine time before pacing starts
    Nanos origin_ = 0;                // machine time at which pacing started
    std::optional<RealClock> paced_;  // from then on, counting from origin_
    std::atomic<bool> pacing_ = false;
    std::optional<Wall::time_point> pausedAt_;
    WaitHost* host_ = nullptr;
};

// Whether the adapter shows anything but black: the picture is on and some pixel's colour is
// not black.
bool showsPicture(const Frame& frame);

// Passes everything through to the window and starts the clock's pacing at the first frame
// that shows a picture (once it is painted) or the first keyboard read, whichever comes first.
class FirstPictureWatch final : public Console {
public:
    FirstPictureWatch(std::unique_ptr<Console> window, LaunchClock& clock)
        : window_(std::move(window)), clock_(clock) {}

    void present(const Frame& frame, Nanos now) override;
    void pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) override;
    void keyTaken(const std::string& key, Nanos now) override { window_->keyTaken(key, now); }
    void textOut(std::string_view text) override { window_->textOut(text); }
    bool hasDisplay() const override { return window_->hasDisplay(); }
    void report(std::string_view message) override { window_->report(message); }
    uint32_t timeOfDay() override { return window_->timeOfDay(); }

private:
    std::unique_ptr<Console> window_;
    LaunchClock& clock_;
};

}  // namespace platform
