#pragma once
// The browser page's machine clock: wall time from the page's monotonic clock, and waits that
// hand the thread back to the browser (the game runs on the page's one thread, so a wait that
// did not yield would freeze the page and its keyboard).
//
// Like the desktop's real clock it runs ahead of the wall by up to one slice before it sleeps:
// the game asks for 0.5 ms at a time while it polls, a browser timer fires no more often than
// every 4 ms once timers are chained, and each wake-up costs the page a fair amount of work. A pause (the tab hidden, if the player wants that)
// stops machine time altogether, so nothing the machine schedules is skipped or rushed after it.
#include <functional>

#include "platform/machine/Clock.h"

namespace platform {

class WebClock final : public PacedClock {
public:
    // While nothing is heard a wait may run further ahead (fewer wake-ups, less CPU: a key ends
    // the sleep at once); once the speaker plays, the game must hand in sound every few
    // milliseconds.
    static constexpr Nanos kQuietSlice = 100 * kMillisecond;
    static constexpr Nanos kSoundSlice = 6 * kMillisecond;

    WebClock();
    void setSleepSlice(Nanos slice) { slice_ = slice; }
    // Called each time before the thread is handed to the browser, with the wall's time: a long
    // wait is slept a slice at a time, so the host can feed the speaker meanwhile.
    void setBeforeSleep(std::function<void(Nanos wall)> hook) { beforeSleep_ = std::move(hook); }
    Nanos now() const override;
    void sleepUntil(Nanos t) override;
    // The page's keys wake its sleeps themselves; from the host the clock takes only the moment
    // of its next timed input, where a sleep ends.
    void pace(WaitHost& host) override { host_ = &host; }
    // Hands the thread to the browser until the wall reaches machine time t (or a key comes): a
    // frame the machine drew ahead of the wall is not shown before its moment, and the one before
    // it stays on the screen until then.
    void waitForWall(Nanos t) override;

    // Holds machine time still while keepPausing answers true, handing the thread to the browser
    // a tenth of a second at a time; afterwards time goes on from where it stood.
    template <typename Predicate>
    void pauseWhile(Predicate keepPausing) {
        if (!keepPausing()) return;
        const Nanos held = now();
        while (keepPausing()) yieldFor(100 * kMillisecond);
        skipped_ = pageTime() - held;
    }

private:
    Nanos pageTime() const;                               // since construction
    Nanos wall() const { return pageTime() - skipped_; }  // less the time spent paused
    bool yieldFor(Nanos duration) const;                  // true: a key ended it early
    // Hands the thread to the browser, at most `most` at a time, while the wall is at least
    // `least` short of t, or until a key comes.
    void handBackUntil(Nanos t, Nanos least, Nanos most) const;

    double startMs_;
    Nanos skipped_ = 0;
    Nanos slice_ = kQuietSlice;
    std::function<void(Nanos)> beforeSleep_;
    Nanos target_ = 0;
    WaitHost* host_ = nullptr;
};

}  // namespace platform
