#pragma once
// What every picture of the view window shares: a backdrop of space, the finishing glow and
// the palette of a view picture.
#include <cstdint>

#include "Canvas.h"
#include "Quantize.h"
#include "Sky.h"

namespace art {

struct Backdrop {
    uint64_t starSeed = 1;
    int stars = 700;
    float starBrightness = 0.8f;
    float streakX = 0, streakY = 0;  // stars drawn as short trails, for speed
    bool nebula = false;
    NebulaStyle cloud;
};

Canvas drawBackdrop(const Backdrop& backdrop);

// Glow, exposure and the palette of a view-window picture.
Indexed finishViewPicture(Canvas& canvas, float exposure = 1.0f, float bloomStrength = 0.5f,
                          float dither = 0.6f);

}  // namespace art
