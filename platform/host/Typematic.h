#pragma once
// A held key's repeats, made as the PC's keyboard made them rather than as the desktop does.
//
// The AT keyboard repeated the last key held down by itself (typematic), 500 ms after the press
// and then 10.9 times a second, its defaults; each repeat was a key like any other for the BIOS,
// which beeped when the 15-key buffer was full and dropped it. A desktop repeats at its own rate
// (X: 25 a second after 660 ms), faster than the game takes a move in the ship's view, so a held
// cursor key would fill the buffer and coast on after the release. The window therefore drops
// the desktop's repeats and makes its own, as timed host input: due at moments of machine time,
// entered at the first keyboard read at or after each.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/KeyRepeat.h"
#include "platform/machine/Clock.h"

namespace platform {

class Typematic {
public:
    static constexpr Nanos kDelay = 500 * kMillisecond;
    static constexpr Nanos kPeriod = kSecond * 10 / 109;  // 10.9 a second: 91.7 ms

    // A key went down at machine time t (id: the physical key, to match its release); it is
    // the one that repeats from now on.
    void press(uint32_t id, std::string key, Nanos t);
    // A key came up: the repeats stop if it was the repeating one.
    void release(uint32_t id);
    void releaseAll() { held_.reset(); }
    // When the next repeat falls due; kNever while no key is held.
    Nanos nextDue() const { return held_ ? held_->due : kNever; }
    // The repeats due by t, taken: how many, and the key they repeat.
    size_t take(Nanos t);
    const std::string& key() const { return held_ ? held_->key : none_; }

private:
    struct Held {
        uint32_t id;
        std::string key;
        Nanos due;
    };
    std::optional<Held> held_;
    std::string none_;
};

}  // namespace platform
