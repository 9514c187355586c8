#pragma once
// The machine clock. Every emulated device and every wait of the game reads time from here, so
// the headless host can run a whole game in virtual time and the windowed host in real time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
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
    // The machine time the wall stands at, never past now(): what a device that plays in real
    // time (the speaker) follows, however far the machine has run ahead.
    virtual Nanos wallNow() const { return now(); }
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

// The clock seam: what a host does for the machine's clock while the game waits. It is the
// second seam between the machine and its host, beside the Console (which shows frames and fills
// the keyboard buffer): the Console is told what the machine did, the WaitHost how long it may
// sleep before it must do more. A host implements both; the headless host, on its virtual
// clock, needs neither sleeps nor this.
//
//   - quiet waits: while nothing can be heard, the clock runs far ahead of the wall and sleeps
//     in waitForInput, which a key (a closed window, a pause) cuts short; the machine then goes
//     on from the wall at once;
//   - sound waits: while something can be heard, the clock keeps close to the wall, so the
//     speaker's stream never skips; a host whose sound device tells when it took a buffer lets
//     the game sleep until then, so one wake-up serves both (waitForSound, soundLead);
//   - timed host input: input the host makes on a timer of its own rather than on an event (a
//     held key's repeats) falls due at a moment of machine time; a quiet wait ends there as a
//     key would end it, and the host enters the input at the next keyboard read;
//   - frames drawn ahead of the wall are held back until their moment (PacedClock::waitForWall);
//   - the first picture and pause are the window clock's own (LaunchClock, RealClock::pause).
class WaitHost {
public:
    using Wall = std::chrono::steady_clock;
    virtual ~WaitHost() = default;
    // Whether nothing can be heard now: quiet waits are allowed.
    virtual bool quiet() = 0;
    // Sleeps until the wall reaches until, or less long when the game is wanted (a key, the
    // window closed, a pause): true then.
    virtual bool waitForInput(Wall::time_point until) = 0;
    // The machine time at which the host's next timed input falls due; kNever: none.
    virtual Nanos nextTimedInput() const { return kNever; }
    // With sound: sleeps until the wall reaches until, or until the sound device next takes a
    // buffer, whichever comes first.
    virtual void waitForSound(Wall::time_point until) { std::this_thread::sleep_until(until); }
    // With sound, how far the machine may run ahead of the wall before it sleeps in
    // waitForSound: a little more than one of the device's buffers where the device wakes the
    // game, so that it, not a timer, ends each sleep; 0: the clock's own slice.
    virtual Nanos soundLead() const { return 0; }
};

// A clock whose waits sleep until the wall reaches their end, as a window needs it.
class PacedClock : public Clock {
public:
    using Wall = std::chrono::steady_clock;

    // From now on the clock's sleeps are the host's (see WaitHost), which must outlive them.
    virtual void pace(WaitHost& host) = 0;
    // Sleeps until the wall reaches machine time t (at once when it has): a frame drawn ahead of
    // the wall is shown at its own moment. While the host is quiet a key cuts it short, as it
    // cuts a quiet wait: the frame is shown at once and the machine goes on from the wall.
    virtual void waitForWall(Nanos t) = 0;
};

// Machine time paced against the wall: waiting sleeps the thread, so a waiting game costs no CPU.
//
// Machine time is the sum of the waits and nothing else, so a game in the window runs exactly as
// the same game headless: how long drawing took on the player's computer never shows in it. The
// wall only sets the pace: a wait sleeps until the wall reaches its end. When the wall runs far
// ahead (the computer was suspended, the process stopped, the game thread busy), the clock takes
// the wall as its new base instead of racing to catch up.
//
// A game that polls an empty keyboard asks for 0.5 ms at a time, 2,000 times a second; a thread
// woken that often burns a few percent of a core in the scheduler alone. So the clock runs ahead
// of the wall by up to one slice and sleeps only once it is that far ahead: every wait still
// lasts its full length of machine time, the host merely sleeps in fewer, longer pieces. The wall
// itself is read only when the machine may have gone a slice ahead of where it last stood.
//
// While nothing can be heard, the host may let the clock run further ahead (quiet waits): it
// sleeps in a way a key press cuts short, and a cut-short sleep takes the wall's base forward to
// the machine, so the key is answered at once. Nothing is lost by it: nothing sounded meanwhile,
// and the frames the machine drew ahead of the wall are held back by the host until their moment
// (waitForWall). With sound the clock keeps the short slice, so the speaker's stream never skips.
//
// now() and wallNow() may be read from another thread (the audio device's).
class RealClock final : public PacedClock {
public:
    static constexpr Nanos kSleepSlice = 16 * kMillisecond;
    static constexpr Nanos kQuietSlice = 100 * kMillisecond;
    static constexpr Nanos kMostBehind = 100 * kMillisecond;  // wall ahead by more: re-base

    RealClock() : start_(Wall::now().time_since_epoch().count()) {}
    Nanos now() const override { return target_.load(std::memory_order_acquire); }
    void sleepUntil(Nanos t) override;
    Nanos wallNow() const override { return std::min(now(), wall()); }

    // Waits run up to kQuietSlice ahead while the host is quiet.
    void pace(WaitHost& host) override { host_ = &host; }
    void waitForWall(Nanos t) override {
        if (t - wall() <= 0) return;
        if (!host_ || !host_->quiet()) {
            std::this_thread::sleep_until(wallAt(t));
        } else if (host_->waitForInput(wallAt(t))) {
            const Nanos early = now() - wall();  // the machine is where the wall is now
            if (early > 0) moveBase(-std::chrono::nanoseconds(early));
        }
    }

    // The player paused the game: the wall time until resume() does not count, so the game goes
    // on at its pace at once. Whoever else reads the clock (the audio thread) must be stopped
    // before and started after.
    void pause() {
        if (!paused_) pausedAt_ = Wall::now(), paused_ = true;
    }
    void resume() {
        if (paused_) moveBase(Wall::now() - pausedAt_), paused_ = false;
    }

private:
    Nanos wall() const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Wall::now() - base()).count();
    }
    Wall::time_point base() const {
        return Wall::time_point(Wall::duration(start_.load(std::memory_order_acquire)));
    }
    Wall::time_point wallAt(Nanos t) const { return base() + std::chrono::nanoseconds(t); }
    void moveBase(Wall::duration by) {
        start_.store(start_.load(std::memory_order_relaxed) + by.count(), std::memory_order_release);
    }

    std::atomic<Wall::rep> start_;  // the wall moment of machine time 0
    Wall::time_point pausedAt_;
    bool paused_ = false;
    std::atomic<Nanos> target_ = 0;
    Nanos lookAt_ = 0;  // waits that end before this cannot be a slice ahead
    WaitHost* host_ = nullptr;
};

inline void RealClock::sleepUntil(Nanos t) {
    const Nanos from = target_.load(std::memory_order_relaxed);
    if (t <= from) return;
    target_.store(t, std::memory_order_release);
    if (t < lookAt_) return;  // the wall has moved on since the last look: not a slice ahead
    const bool quiet = host_ && host_->quiet();
    const Nanos lead = host_ ? host_->soundLead() : 0;
    const Nanos slice = quiet ? kQuietSlice : lead > 0 ? lead : kSleepSlice;
    Nanos seen = wall();
    if (seen - t > kMostBehind) {  // the wall ran away: this wait ends where it stands instead
        moveBase(std::chrono::nanoseconds(seen - t));
        seen = t;
    }
    lookAt_ = seen + slice;  // no wait that ends before can be a slice ahead
    if (t - seen < slice) return;
    if (!host_) {
        std::this_thread::sleep_until(wallAt(t));
    } else if (!quiet) {
        host_->waitForSound(wallAt(t));
    } else {
        // Timed input due before t ends the sleep there, as a key would.
        const Nanos due = host_->nextTimedInput();
        const bool timed = due < t;
        if (host_->waitForInput(wallAt(timed ? std::max(due, seen) : t)) || timed) {
            // The machine is where the wall is now.
            const Nanos early = t - wall();
            if (early > 0) moveBase(-std::chrono::nanoseconds(early));
        }
    }
    lookAt_ = wall() + slice;
}

}  // namespace platform
