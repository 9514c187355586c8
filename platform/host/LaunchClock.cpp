/*
 * Machine time runs here in two stages: at first sleepUntil() just moves unpaced_ forward without
 * waiting, and after startPacing() a RealClock takes over, counting from origin_. The flag pacing_
 * chooses the stage for the other methods and never goes back to false. FirstPictureWatch stands
 * before the window and calls startPacing() at the first visible picture or keyboard read.
 */
#include "platform/host/LaunchClock.h"

#include <algorithm>
#include <thread>

#include "platform/host/FrameLook.h"

namespace platform {

Nanos LaunchClock::now() const {
    // Pairs with the release store that ends startPacing(): a thread that sees true here also sees
    // origin_ and paced_ filled in.
    if (pacing_.load(std::memory_order_acquire)) return origin_ + paced_->now();
    return unpaced_.load(std::memory_order_acquire);
}

void LaunchClock::sleepUntil(Nanos t) {
    if (pacing_.load(std::memory_order_relaxed)) {
        paced_->sleepUntil(t - origin_);
        return;
    }
    if (t > unpaced_.load(std::memory_order_relaxed)) unpaced_.store(t, std::memory_order_release);
}

Nanos LaunchClock::wallNow() const {
    if (pacing_.load(std::memory_order_acquire)) return origin_ + paced_->wallNow();
    return unpaced_.load(std::memory_order_acquire);
}

void LaunchClock::pace(WaitHost& host) {
    host_ = &host;
    if (pacing()) paced_->pace(host);
}

void LaunchClock::waitForWall(Nanos t) {
    if (pacing()) paced_->waitForWall(t - origin_);
}

void LaunchClock::startPacing() {
    if (pacing()) return;
    const Nanos reached = unpaced_.load(std::memory_order_relaxed);
    // With 300 ms of machine time reached, a call 200 ms after launch sleeps 100 ms; a call after
    // 500 ms does not sleep.
    std::this_thread::sleep_until(launch_ + std::chrono::nanoseconds(reached));  // at once if past
    origin_ = reached;
    paced_.emplace();
    if (host_) paced_->pace(*host_);
    if (pausedAt_) paced_->pause();
    pacing_.store(true, std::memory_order_release);
}

bool LaunchClock::awaitFirstPicture() const {
    const auto due = launch_ + std::chrono::nanoseconds(unpaced_.load(std::memory_order_relaxed));
    std::this_thread::sleep_until(due - std::chrono::nanoseconds(RealClock::kSleepSlice));
    return Wall::now() >= due;
}

void LaunchClock::pause() {
    if (pacing()) {
        paced_->pause();
    } else if (!pausedAt_) {
        pausedAt_ = Wall::now();
    }
}

void LaunchClock::resume() {
    if (pacing()) {
        paced_->resume();
    } else if (pausedAt_) {
        // A pause of 2 s moves launch_ 2 s later, and with it the moment the first picture is due.
        launch_ += Wall::now() - *pausedAt_;
    }
    pausedAt_.reset();
}

bool showsPicture(const Frame& frame) {
    if (!frame.displayOn || !frame.graphicsMode) return false;
    const std::array<bool, 256> coloured = colouredEntries(frame.palette);
    return std::any_of(frame.pixels.begin(), frame.pixels.end(), [&](uint8_t c) { return coloured[c]; });
}

void FirstPictureWatch::present(const Frame& frame, Nanos now) {
    if (clock_.pacing() || !showsPicture(frame)) {
        window_->present(frame, now);
        return;
    }
    // Early, it is painted while the moment comes; late, the pace starts as it is painted, as
    // it does for every frame, so painting it does not hold back the frames after it.
    if (clock_.awaitFirstPicture()) clock_.startPacing();
    window_->present(frame, now);
    // For an early picture this waits out the rest of the time; if pacing has begun, it returns at
    // once.
    clock_.startPacing();
}

void FirstPictureWatch::pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) {
    clock_.startPacing();  // a game that reads the keyboard waits for the player
    window_->pollKeyboard(buffer, frame, now);
}

}  // namespace platform
