// The desktop icon: a ringed world and a star on a rounded tile of deep space. It is drawn at
// each size it is shown at rather than scaled from one picture, so that the small sizes keep a
// crisp edge and are not muddied by stars too faint to read.
#include <cmath>

#include "Noise.h"
#include "Pictures.h"
#include "Planet.h"
#include "Random.h"
#include "Sky.h"

namespace art {

namespace {

// The icon is laid out on a 64-unit square; a unit is size / 64 pixels.
constexpr float kUnits = 64;

Ground iconGround(Vec3 p) {
    Ground g;
    const float land = fbm(p * 1.6f, 5, 951);
    g.albedo = land > 0.05f ? rgb(60, 130, 60) : rgb(20, 70, 150);
    g.cloud = 0.7f * smoothstep(0.15f, 0.5f, fbm(p * Vec3(3, 7, 3), 4, 952));
    return g;
}

RingLook iconRings(float r) {
    RingLook look;
    const float t = (r - 1.35f) / 0.8f;
    look.density =
        0.85f * smoothstep(0.0f, 0.1f, t) * smoothstep(1.0f, 0.85f, t) * (0.7f + 0.3f * std::sin(r * 40));
    look.colour = rgb(230, 200, 150);
    return look;
}

}  // namespace

Indexed makeIcon(int size) {
    const float scale = size / kUnits;  // pixels per unit
    Canvas canvas(size, size);
    // The tile: a rounded square, bluer towards its top, its edge smoothed over one pixel.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float ux = (x + 0.5f) / scale, uy = (y + 0.5f) / scale;
            const float dx = std::max(0.0f, std::fabs(ux - 32) - 22),
                        dy = std::max(0.0f, std::fabs(uy - 32) - 22);
            const float outside = (std::sqrt(dx * dx + dy * dy) - 9.5f) * scale;
            canvas.at(x, y) = mix(rgb(20, 30, 80), rgb(4, 4, 14), uy / kUnits) * clamp01(0.5f - outside);
        }
    // The same stars at every size; below 32 pixels only the bright ones, the rest would be a
    // grey haze.
    Random random(953);
    for (int i = 0; i < 40; ++i) {
        const float x = random.range(8, 56), y = random.range(8, 56), brightness = random.range(0.2f, 1.2f);
        const Vec3 colour = starColour(random.real());
        if (size < 32 && brightness < 0.9f) continue;
        drawStar(canvas, x * scale, y * scale, brightness, colour);
    }
    addGlow(canvas, 47 * scale, 15 * scale, 1.2f * scale, rgb(255, 240, 210) * 1.5f);
    addSpikes(canvas, 47 * scale, 15 * scale, 3 * scale, rgb(255, 240, 210) * 0.6f, 0.0f);
    PlanetStyle world;
    world.cx = 30 * scale, world.cy = 36 * scale, world.radius = 14 * scale;
    world.spin = rotateX(-0.3f);
    world.sun = {0.7f, 0.5f, 0.5f};
    world.sunColour = rgb(255, 250, 240) * 1.8f;
    world.ground = iconGround;
    world.atmosphere = rgb(90, 160, 255) * 0.6f;
    world.rings = true;
    world.ringNormal = normalize(Vec3(0.3f, 0.95f, 0.35f));
    world.ringInner = 1.35f;
    world.ringOuter = 2.15f;
    world.ringLook = iconRings;
    drawPlanet(canvas, world);
    PalettePlan plan;
    plan.fix(0, {0, 0, 0}, true);
    plan.freeRange(1, 255);
    return quantize(toDisplay(canvas, 1.0f), plan, 0.3f);
}

}  // namespace art
