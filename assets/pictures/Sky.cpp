/*
 * Paints space backgrounds by adding light to a canvas. Stars are scattered at random, coloured
 * from a five-step ramp and splatted as small gaussians, with halos and spikes for bright ones.
 * Gas is computed per pixel from warped noise. Its dust also darkens what the canvas already
 * holds, so stars meant to lie behind the cloud must be drawn first.
 */
#include "Sky.h"

#include <cmath>

#include "Noise.h"

namespace art {

Vec3 starColour(float t) {
    const Vec3 stops[] = {rgb(255, 150, 110), rgb(255, 205, 150), rgb(255, 240, 220), rgb(235, 240, 255),
                          rgb(170, 195, 255)};
    const float s = clamp01(t) * 4;
    // The cap at 3 keeps i + 1 inside the table when t is 1. For t = 0.6, s is 2.4, which blends
    // stops 2 and 3 by 0.4.
    const int i = std::min(3, static_cast<int>(s));
    return mix(stops[i], stops[i + 1], s - i);
}

void drawStar(Canvas& canvas, float x, float y, float brightness, Vec3 colour) {
    // A small gaussian spread over the neighbouring pixels keeps faint stars round and lets
    // them sit between pixels.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const float px = x0 + dx + 0.5f - x, py = y0 + dy + 0.5f - y;
            // Dividing by the gaussian's area keeps the total light close to brightness wherever
            // the star falls within its pixel.
            const float w = std::exp(-(px * px + py * py) / (2 * 0.45f * 0.45f)) / (2 * kPi * 0.45f * 0.45f);
            canvas.add(x0 + dx, y0 + dy, colour * (brightness * w));
        }
    if (brightness > 1.2f) addGlow(canvas, x, y, 1.3f, colour * (0.05f * brightness), 1.7f);
    if (brightness > 3.5f) addSpikes(canvas, x, y, 1.5f + brightness * 0.3f, colour * (0.035f * brightness));
}

void drawStars(Canvas& canvas, Random& random, int count, float brightness) {
    for (int i = 0; i < count; ++i) {
        const float x = random.real() * canvas.width, y = random.real() * canvas.height;
        // With r = 0.5 the factor below is about 0.08; at r near 1 it approaches 6.64, as the 60th
        // power matters only there.
        const float r = random.real();
        // Many faint, few bright: brightness falls as a steep power of a uniform.
        const float b = brightness * (0.04f + 0.6f * std::pow(r, 4.0f) + 6.0f * std::pow(r, 60.0f));
        const float warm = random.real(), tint = random.real();
        drawStar(canvas, x, y, b, starColour(warm * 0.7f + 0.3f * tint));
    }
}

void drawNebula(Canvas& canvas, const NebulaStyle& s) {
    // Each pixel depends only on its position and the style, and is written by its own row alone,
    // so rows can run in any order.
    parallelRows(canvas.height, [&](int y) {
        for (int x = 0; x < canvas.width; ++x) {
            // The seed picks a different slice through the 3D noise.
            const Vec3 p{x * s.scale, y * s.scale, s.seed * 0.37f};
            // Warp the domain by noise, so the gas folds into wisps.
            const Vec3 warp{fbm(p + Vec3(1.7f, 9.2f, 0), 4, s.seed),
                            fbm(p + Vec3(8.3f, 2.8f, 0), 4, s.seed + 7), 0};
            const Vec3 q = p + warp * 1.6f;
            const float body = fbm(q, 6, s.seed + 13);
            const float nx = (x / static_cast<float>(canvas.width) - s.cx) / s.rx;
            const float ny = (y / static_cast<float>(canvas.height) - s.cy) / s.ry;
            const float falloff = std::exp(-(nx * nx + ny * ny) * 1.6f);
            float density = std::max(0.0f, body * 0.9f + 0.35f) * falloff;
            // Squaring thins faint gas more than dense: 0.5 becomes 0.4, but 0.2 only 0.064.
            density = density * density * 1.6f;
            const float tint = clamp01(0.5f + fbm(q * 0.7f + Vec3(4, 4, 4), 3, s.seed + 29) * 1.2f);
            const Vec3 colour = mix(s.outer, s.inner, tint * clamp01(density * 1.5f));
            Vec3& pixel = canvas.at(x, y);
            if (s.dust > 0) {
                const float lane = std::max(0.0f, ridged(q * 1.3f, 4, s.seed + 41) - 0.55f) * 2.2f * falloff;
                // Dims the background before the gas is added; the gas itself is dimmed less, by
                // the 0.8 below.
                pixel *= std::max(0.0f, 1 - lane * s.dust);
                density *= std::max(0.0f, 1 - lane * s.dust * 0.8f);
            }
            pixel += colour * (density * s.strength);
        }
    });
}

}  // namespace art
