#pragma once
// What every picture of the view window shares: a backdrop of space and the finishing glow.
#include <algorithm>
#include <cstdint>
#include <optional>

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

// A rectangle of pixels, both corners included.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left || bottom < top; }
    void include(int x, int y) {
        if (empty()) {
            *this = {x, y, x, y};
            return;
        }
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
        bottom = std::max(bottom, y);
    }
    void include(const Box& b) {
        if (b.empty()) return;
        include(b.left, b.top);
        include(b.right, b.bottom);
    }
};

// The box round an ellipse of half-axes rx and ry turned by `tilt` radians about (cx, cy),
// widened by `margin` pixels on every side.
Box ellipseBox(float cx, float cy, float rx, float ry, float tilt = 0, float margin = 0);

// A view-window picture drawn and brought to display values (0..1), waiting for the palette
// that all of them share.
struct ViewDrawing {
    Canvas display;
    // Where the picture's subject lies, for a picture that shows it whole (a ship, a blast, a
    // ringed world) rather than cut by the frame on purpose (a hull too large for the window).
    std::optional<Box> subject;
};

// Glow and exposure of a view-window picture.
ViewDrawing finishViewPicture(Canvas& canvas, float exposure = 1.0f, float bloomStrength = 0.5f);

}  // namespace art
