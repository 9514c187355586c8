#pragma once
// How a held key repeats in a host that sees key presses.

namespace platform {

enum class KeyRepeat {
    Dos,      // as the PC's keyboard did: 500 ms, then 10.9 a second; a full buffer beeps
    Steady,   // a repeat only while the keyboard buffer is empty
    Desktop,  // the desktop's own repeat
};

}  // namespace platform
