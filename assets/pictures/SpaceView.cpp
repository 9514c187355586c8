// The plain view from the bridge: deep space, a faint band of the galaxy and a distant cloud.
#include <cmath>

#include "Noise.h"
#include "Pictures.h"
#include "Sky.h"

namespace art {

ViewDrawing makeSpaceView() {
    Canvas canvas(kViewWidth, kViewHeight);
    NebulaStyle cloud;
    cloud.seed = 11;
    cloud.scale = 1.0f / 120;
    cloud.inner = rgb(255, 100, 200);
    cloud.outer = rgb(40, 90, 230);
    cloud.strength = 0.22f;
    cloud.cx = 0.85f;
    cloud.cy = 0.2f;
    cloud.rx = 0.45f;
    cloud.ry = 0.35f;
    cloud.dust = 0.6f;
    drawNebula(canvas, cloud);
    // The galaxy's band: a diagonal haze of unresolved stars.
    parallelRows(canvas.height, [&](int y) {
        for (int x = 0; x < canvas.width; ++x) {
            const float across = (x * 0.42f - y * 0.91f + 40) / 70.0f;
            const float band =
                std::exp(-across * across) * (0.6f + 0.4f * fbm(Vec3(x / 60.0f, y / 60.0f, 3), 5, 21));
            canvas.at(x, y) += rgb(120, 120, 150) * (0.05f * band);
        }
    });
    // A far galaxy, small and tilted, low on the left.
    parallelRows(canvas.height, [&](int y) {
        for (int x = 0; x < canvas.width; ++x) {
            const float dx = x + 0.5f - 72, dy = y + 0.5f - 252;
            const float u = dx * 0.94f + dy * 0.34f, v = (-dx * 0.34f + dy * 0.94f) * 2.6f;
            const float r = std::sqrt(u * u + v * v) / 16, a = std::atan2(v, u);
            const float arms = 0.55f + 0.45f * std::cos(2 * (a - std::log(r + 0.05f) * 2.5f));
            canvas.at(x, y) += rgb(200, 190, 255) * (0.25f * std::exp(-r * 2.2f) * arms) +
                               rgb(255, 230, 190) * (0.5f * std::exp(-r * r * 30));
        }
    });
    Random random(1201);
    drawStars(canvas, random, 900, 1.0f);
    // A few nearer stars in the band.
    for (int i = 0; i < 250; ++i) {
        const float t = random.real();
        const float x = t * kViewWidth, y = (x * 0.42f + 40 + random.normal() * 40) / 0.91f;
        const float brightness = 0.4f + std::pow(random.real(), 6.0f) * 3;
        drawStar(canvas, x, y, brightness, starColour(random.real()));
    }
    return {toDisplay(canvas, 1.0f), std::nullopt};
}

}  // namespace art
