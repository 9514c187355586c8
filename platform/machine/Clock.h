#pragma once
// The machine clock. Every emulated device and every wait of the game reads time from here, so
// the headless host can run a whole game in virtual time and the windowed host in real time.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace platform {

using Nanos = int64_t;  // machine time, nanoseconds since power-on

constexpr Nanos kSecond = 1'000'000'000;
constexpr Nanos kMillisecond = 1'000'000;
constexpr Nanos kMicrosecond = 1'000;
constexpr Nanos kNever = INT64_MAX;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Nanos now() const = 0;
    // Lets time pass until t. A real clock sleeps; a virtual clock jumps.
    virtual void sleepUntil(Nanos t) = 0;
};

// Time that moves only when the machine waits: fast and deterministic.
class VirtualClock final : public Clock {
public:
    Nanos now() const override { return now_; }
    void sleepUntil(Nanos t) override {
        if (t > now_) now_ = t;
    }

private:
    Nanos now_ = 0;
};

// Wall time since construction; waiting sleeps the thread, so a waiting game costs no CPU.
//
// A game that polls an empty keyboard asks for 0.5 ms at a time, 2,000 times a second; a thread
// woken that often burns a few percent of a core in the scheduler alone. So the clock runs ahead
// of the wall by up to one slice and sleeps only once it is that far ahead: every wait still
// lasts its full length of machine time, the host merely sleeps in fewer, longer pieces.
class RealClock final : public Clock {
public:
    static constexpr Nanos kSleepSlice = 16 * kMillisecond;

    RealClock() : start_(std::chrono::steady_clock::now()) {}
    Nanos now() const override { return std::max(wall(), target_); }
    void sleepUntil(Nanos t) override {
        if (t > target_) target_ = t;
        if (target_ - wall() >= kSleepSlice)
            std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(target_));
    }

    // The player paused the game: machine time stands still until resume(). Whoever else reads
    // the clock (the audio thread) must be stopped before and started after.
    void pause() {
        if (!paused_) pausedAt_ = std::chrono::steady_clock::now(), paused_ = true;
    }
    void resume() {
        if (paused_) start_ += std::chrono::steady_clock::now() - pausedAt_, paused_ = false;
    }

private:
    Nanos wall() const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    }
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point pausedAt_;
    bool paused_ = false;
    Nanos target_ = 0;
};

}  // namespace platform
