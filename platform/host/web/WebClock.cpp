#include "platform/host/web/WebClock.h"

#include <emscripten.h>

#include "platform/host/web/PageBridge.h"

#include <algorithm>
#include <cmath>

namespace platform {

WebClock::WebClock() : startMs_(emscripten_get_now()) {}

Nanos WebClock::pageTime() const {
    return Nanos(std::llround((emscripten_get_now() - startMs_) * double(kMillisecond)));
}

Nanos WebClock::now() const { return std::max(wall(), target_); }

void WebClock::sleepUntil(Nanos t) {
    if (t > target_) target_ = t;
    // Timed input due before then ends the sleep there; the wait goes on from the wall.
    const Nanos due = host_ ? host_->nextTimedInput() : kNever;
    handBackUntil(std::min(target_, std::max(due, wall())), slice_, slice_);
}

void WebClock::waitForWall(Nanos t) { handBackUntil(t, kMillisecond, kNever); }

void WebClock::handBackUntil(Nanos t, Nanos least, Nanos most) const {
    for (Nanos ahead = t - wall(); ahead >= least; ahead = t - wall()) {
        if (beforeSleep_) beforeSleep_(wall());
        // A key ends the sleep: the game reads it at once, ahead of the wall as it is.
        if (yieldFor(std::min(ahead, most))) break;
    }
}

bool WebClock::yieldFor(Nanos duration) const {
    // Whole milliseconds: the browser's timers have no finer grain. Rounding down keeps the
    // clock from oversleeping; the remainder is slept with the next slice.
    return page::sleepOrWake(unsigned(duration / kMillisecond));
}

}  // namespace platform
