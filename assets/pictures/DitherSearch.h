#pragma once
// The last step of a dither: a search, pixel by pixel, for the palette entries that bring the
// picture as the eye sees it (blurred, so that the grain of neighbouring colours melts into
// their mean) nearest to the picture as drawn.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "Canvas.h"
#include "Quantize.h"

namespace art {

// The entries of a palette that a picture may use, and the one nearest to any colour; the one
// nearest to each colour of a whole-unit grid round the display's 0..63 is kept once found. Threads may
// share one: they find the same entry for the same colour.
class NearestEntry {
public:
    NearestEntry(const std::array<uint8_t, 768>& palette, std::vector<int> usable);
    int operator()(Vec3 want) const;  // display units
    const Vec3& colour(int index) const { return colour_[index]; }

private:
    int search(Vec3 want) const;
    std::array<Vec3, 256> colour_;
    std::vector<int> usable_;
    mutable std::vector<std::atomic<uint16_t>> grid_;  // kNotYet until found
};

// Moves each pixel of `picture` (whose palette `nearest` was made from) to whichever entry
// lowers the error that blurredError(display, picture, sigma) measures, plus a small share of
// the pixel's own unblurred error, for up to `passes` passes or until a pass changes nothing. The picture is worked in bands of rows in a fixed
// order, every other band at once, so the result is the same on every machine.
void searchDither(const Canvas& display, Indexed& picture, const NearestEntry& nearest, float sigma = 1.0f,
                  int passes = 8);

}  // namespace art
