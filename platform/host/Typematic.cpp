/*
 * Tracks a single held key, so releasing a key that a later press replaced changes nothing.
 */
#include "platform/host/Typematic.h"

namespace platform {

void Typematic::press(uint32_t id, std::string key, Nanos t) { held_ = Held{id, std::move(key), t + kDelay}; }

void Typematic::release(uint32_t id) {
    if (held_ && held_->id == id) held_.reset();
}

size_t Typematic::take(Nanos t) {
    if (!held_ || t < held_->due) return 0;
    // The 1 counts the repeat at due itself: with due at 500 ms and t at 700 ms, 200 / 91.7 gives
    // 2, so 3 are taken and the next falls due at about 775 ms.
    const size_t n = size_t((t - held_->due) / kPeriod) + 1;
    held_->due += Nanos(n) * kPeriod;
    return n;
}

}  // namespace platform
