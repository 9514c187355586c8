#include "platform/host/sdl/RenderLag.h"

#include <algorithm>

namespace platform {

Nanos RenderLag::correction(Nanos lag) {
    low_ = primed_ ? std::min(lag, low_ + release_) : lag;
    primed_ = true;

    const Nanos error = low_ - target_;
    Nanos shift = 0;
    if (error < 0) {
        shift = error;  // the head came too close to the clock: step back at once
    } else if (error > kDeadband) {
        shift = std::min(error / 8 + 1, kMaxCatchUp);
    }
    low_ -= shift;
    return shift;
}

}  // namespace platform
