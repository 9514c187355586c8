/*
 * Supplies the first and last steps of a view picture. drawBackdrop returns a new canvas of nebula
 * and stars to paint over, and finishViewPicture adds glow to the finished canvas and converts it
 * to display values. The same seed and settings repeat the same sky.
 */
#include "ViewScene.h"

#include <cmath>

#include "Pictures.h"

namespace art {

Canvas drawBackdrop(const Backdrop& b) {
    Canvas canvas(kViewWidth, kViewHeight);
    if (b.nebula) drawNebula(canvas, b.cloud);
    Random random(b.starSeed);
    if (b.streakX == 0 && b.streakY == 0) {
        drawStars(canvas, random, b.stars, b.starBrightness);
    } else {
        // Each star smeared along the streak, brightest at its head.
        for (int i = 0; i < b.stars; ++i) {
            const float x = random.real() * canvas.width, y = random.real() * canvas.height;
            const float r = random.real();
            // The fourth power leaves most stars faint and a few bright; bright ones also trail
            // further.
            const float bright = b.starBrightness * (0.05f + 0.8f * r * r * r * r);
            const float reach = 0.2f + 0.8f * r * r;
            const Vec3 colour = starColour(random.real());
            for (int k = 0; k < 24; ++k) {
                // Runs from 0 at the head to 1 at the tail, where the brightness reaches zero.
                const float t = k / 23.0f;
                drawStar(canvas, x - b.streakX * t * reach, y - b.streakY * t * reach,
                         bright * (1 - t) * 0.35f, colour);
            }
        }
    }
    return canvas;
}

Box ellipseBox(float cx, float cy, float rx, float ry, float tilt, float margin) {
    const float c = std::cos(tilt), s = std::sin(tilt);
    // Exact extent of the turned ellipse: rx at no tilt, ry at a quarter turn.
    const float halfWidth = std::sqrt(rx * rx * c * c + ry * ry * s * s) + margin;
    const float halfHeight = std::sqrt(rx * rx * s * s + ry * ry * c * c) + margin;
    return {static_cast<int>(std::floor(cx - halfWidth)), static_cast<int>(std::floor(cy - halfHeight)),
            static_cast<int>(std::ceil(cx + halfWidth)), static_cast<int>(std::ceil(cy + halfHeight))};
}

ViewDrawing finishViewPicture(Canvas& canvas, float exposure, float bloomStrength) {
    if (bloomStrength > 0) {
        // Both passes change the caller's canvas, and must come before the conversion below.
        bloom(canvas, 0.9f, 2.5f, bloomStrength);
        bloom(canvas, 1.4f, 9.0f, bloomStrength * 0.6f);
    }
    return {toDisplay(canvas, exposure), std::nullopt};
}

}  // namespace art
