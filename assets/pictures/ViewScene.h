#pragma once
// What every picture of the view window shares: a backdrop of space and the finishing glow.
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

// A view-window picture drawn and brought to display values (0..1), waiting for the palette
// that all of them share.
struct ViewDrawing {
    Canvas display;
    float dither = 0.6f;  // strength of the error diffusion when it is quantised
};

// Glow and exposure of a view-window picture.
ViewDrawing finishViewPicture(Canvas& canvas, float exposure = 1.0f, float bloomStrength = 0.5f,
                          float dither = 0.6f);

}  // namespace art
