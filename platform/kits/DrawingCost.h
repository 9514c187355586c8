#pragma once
// What drawing costs in machine time, as on a local-bus or PCI SVGA card of the mid nineties (the
// kind a 640 x 480 x 256 game was played on) in its banked mode.
//
// Two speeds, because the kit reaches video memory in two ways:
// - a run of pixels along a row (a fill, a picture row, a glyph's row of text, the clear of a
//   mode set) goes out as string writes at the bus's rate, about 20 MB/s on a VESA local-bus or
//   PCI card of 1994-95: 0.05 us a pixel;
// - a pixel put alone (lines, points, sprites) needs its offset and its 64 KB bank worked out
//   first and costs one bus cycle of its own: about 1 us a pixel on a 386-class CPU.
// Only pixels that land on the screen are written, so only they are charged. Reads and palette
// work cost nothing here (palette writes wait for the retrace instead).
//
// So the two sweeps that blacken the screen (641 lines of 480 pixels) take 0.31 s, about 18
// retraces, and a full-screen picture (or the mode set's clear) 15 ms, about one. A line of
// text in the 7 x 14 cell costs 4.9 us a character: the closing screen's six lines (394
// characters) take 1.9 ms, well inside the retrace that follows the mode set, so they are on
// screen only together with the stars drawn behind a blank display right after them.
#include "platform/machine/Clock.h"

namespace platform {

constexpr Nanos kRowPixelCost = 50;                 // one pixel of a run written along a row
constexpr Nanos kLonePixelCost = 1 * kMicrosecond;  // one pixel put on its own

}  // namespace platform
