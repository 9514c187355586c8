#pragma once
// Keeps the audio renderer a fixed distance behind the machine clock.
//
// The game stamps each register write with the machine time at which it made it; the audio
// callback renders a buffer of samples for machine times [head, head + buffer). A write stamped
// t is heard at exactly t only if it has been made before the callback that renders t, so at
// every callback the renderer's head must trail the clock by at least one buffer, plus slack
// for the game's stamps and for callbacks that come early. It must not trail by much more, as
// every nanosecond of lag is latency.
//
// Two things move the head against the clock once the device runs: the device's crystal is not
// the host's clock (and some drivers pace themselves in whole milliseconds), and drivers that
// convert or re-block call back in bursts. So the lag is measured at each callback, the lowest
// recent value is held (and let go slowly), and the renderer's time origin is moved to keep that
// low point on target: at once when the head runs too close (writes would come too late), gently
// when it falls behind (skipping machine time compresses the rhythm for a moment).
#include <algorithm>

#include "platform/machine/Clock.h"

namespace platform {

class RenderLag {
public:
    // buffer: the machine time one callback renders; slack: see SdlAudioOptions.
    RenderLag(Nanos buffer, Nanos slack)
        : target_(buffer + slack), release_(std::max<Nanos>(buffer / 32, 1)) {}

    Nanos target() const { return target_; }

    // lag: the clock minus the machine time of the next sample to render, read as a callback
    // starts. Returns how far to move the renderer's time origin (positive: forward, which
    // shortens the lag).
    Nanos correction(Nanos lag);

    // Forget the history (the renderer's origin was set anew).
    void reset() { primed_ = false; }

private:
    static constexpr Nanos kDeadband = 250 * kMicrosecond;  // excess lag left alone
    static constexpr Nanos kMaxCatchUp = 2 * kMillisecond;  // per callback, when lagging too far

    Nanos target_;
    Nanos release_;  // per callback, the held low creeps up by this (a slow device's drift)
    Nanos low_ = 0;
    bool primed_ = false;
};

}  // namespace platform
