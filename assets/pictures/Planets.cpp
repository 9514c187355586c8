// The quest planets seen from orbit: a rust and ochre desert world with a moon, and an ocean
// world of jungle and cloud inside its rings.
#include <cmath>

#include "Noise.h"
#include "Pictures.h"
#include "Planet.h"
#include "ViewScene.h"

namespace art {

namespace {

// Stops must be in ascending order and there must be at least one. Below the first or above the
// last, t takes that end's colour; between two it blends linearly, so in the desert's list t =
// 0.465 lies halfway from 0.38 to 0.55.
Vec3 ramp(float t, std::initializer_list<std::pair<float, Vec3>> stops) {
    const std::pair<float, Vec3>* previous = nullptr;
    for (const auto& stop : stops) {
        if (t <= stop.first) {
            if (!previous) return stop.second;
            return mix(previous->second, stop.second, (t - previous->first) / (stop.first - previous->first));
        }
        previous = &stop;
    }
    return previous->second;
}

Ground desertGround(Vec3 p) {
    Ground g;
    const float height = fbm(p * 3.0f, 8, 301) * 0.8f + (ridged(p * 3.5f, 7, 302) - 0.5f) * 0.6f;
    // Craters: bowls with bright rims.
    float crater = 0;
    // Two sizes of crater overlap: the higher scale packs in smaller ones, which count for less.
    for (int layer = 0; layer < 2; ++layer) {
        const float scale = layer == 0 ? 5.0f : 11.0f;
        const CellHit c = cells(p * scale, 310 + layer);
        const float size = 0.22f + 0.2f * c.id;
        if (c.id < 0.55f) {
            // Distance in crater radii. In the large layer the centre (d = 0) gives -0.55 * 0.8 =
            // -0.44, which lowers t below by 0.11; the rim at d = 0.95 gives 0.3 * 0.8 = 0.24 and
            // raises it by 0.06.
            const float d = c.distance / size;
            crater += (smoothstep(1.1f, 0.9f, d) * (0.55f - 0.55f * smoothstep(0.0f, 0.9f, d)) * -1 +
                       smoothstep(0.75f, 0.95f, d) * smoothstep(1.25f, 0.95f, d) * 0.3f) *
                      (layer == 0 ? 0.8f : 0.5f);
        }
    }
    // Dune bands where the ground is low.
    const float dunes = 0.5f + 0.5f * std::sin((p.x * 40 + p.z * 25 + fbm(p * 6.0f, 3, 320) * 6));
    const float t = clamp01(0.45f + height * 0.9f + crater * 0.25f);
    g.albedo = ramp(t, {{0.2f, rgb(45, 25, 22)},
                        {0.38f, rgb(110, 48, 28)},
                        {0.55f, rgb(170, 88, 42)},
                        {0.72f, rgb(205, 145, 80)},
                        {0.88f, rgb(230, 195, 140)}});
    g.albedo *= 0.92f + 0.16f * dunes * smoothstep(0.6f, 0.3f, t);
    // Dark plains of old lava.
    const float plain = smoothstep(0.25f, 0.45f, fbm(p * 1.3f + Vec3(9, 2, 4), 5, 325));
    // At most 0.7 of the plain's colour goes in, so the relief still shows through. The canyons
    // and frost come later because each works on the colour left so far.
    g.albedo = mix(g.albedo, rgb(70, 48, 40) * (0.9f + 0.2f * dunes), plain * 0.7f);
    // Canyons: a branching net of dark cuts.
    const float canyon = smoothstep(0.93f, 0.99f, ridged(p * 2.0f + Vec3(1, 7, 3), 5, 326));
    g.albedo *= 1 - 0.6f * canyon;
    // A small frost cap at the pole.
    const float cap = smoothstep(0.9f, 0.95f, p.y + 0.03f * fbm(p * 8.0f, 3, 330));
    g.albedo = mix(g.albedo, rgb(235, 230, 225), cap);
    g.cloud = 0.15f * smoothstep(0.4f, 0.8f, fbm(p * 3.0f + Vec3(5, 0, 0), 5, 340));
    return g;
}

Ground moonGround(Vec3 p) {
    Ground g;
    const CellHit c = cells(p * 4.0f, 350);
    // The bowl is full within 0.2 of a cell's point and gone by 0.35; cells with an id of 0.6 or
    // more stay flat.
    const float bowl = c.id < 0.6f ? smoothstep(0.35f, 0.2f, c.distance) * 0.35f : 0;
    g.albedo = rgb(150, 145, 140) * (0.75f + 0.25f * fbm(p * 5.0f, 5, 351) - bowl);
    return g;
}

Ground oceanGround(Vec3 p) {
    Ground g;
    // Shifting the sample point by other noise bends the coastlines. The sign of land then parts
    // ground from sea, and both colour scales run out a third of a unit from the shore.
    const Vec3 warp{fbm(p * 1.5f, 4, 401), fbm(p * 1.5f + Vec3(3, 3, 3), 4, 402), 0};
    const float land = fbm(p * 1.8f + warp * 0.5f, 7, 403);
    const float latitude = std::fabs(p.y);
    if (land > 0.0f) {
        const float dry = fbm(p * 3.0f, 4, 404);
        g.albedo = mix(ramp(clamp01(land * 3),
                            {{0.0f, rgb(40, 100, 40)}, {0.5f, rgb(25, 80, 30)}, {1.0f, rgb(90, 85, 60)}}),
                       rgb(170, 140, 90), smoothstep(0.1f, 0.4f, dry) * smoothstep(0.7f, 0.2f, latitude));
    } else {
        const float depth = clamp01(-land * 3);
        g.albedo = mix(rgb(30, 110, 150), rgb(8, 30, 80), depth);
        g.gloss = 1.0f;
    }
    const float ice = smoothstep(0.93f, 0.96f, latitude + 0.05f * fbm(p * 6.0f, 3, 405));
    g.albedo = mix(g.albedo, rgb(240, 245, 250), ice);
    // Gloss is set with the sea colour, so it has to be taken back where ice covers the water.
    if (ice > 0.5f) g.gloss = 0;
    // Clouds in swirls, thicker along bands.
    const Vec3 swirl = p + Vec3(fbm(p * 3.0f, 3, 406), 0, fbm(p * 3.0f, 3, 407)) * 0.35f;
    const float band = 0.5f + 0.5f * std::sin(p.y * 9);
    // The noise runs three times faster along y, which flattens the clouds into streaks along the
    // latitudes.
    g.cloud =
        clamp01(smoothstep(0.12f, 0.55f, fbm(swirl * Vec3(3.0f, 9.0f, 3.0f), 6, 408) + 0.1f * band) * 0.85f);
    return g;
}

// Density depends on radius alone, so every band is a full circle. The globe's ring shadow reads
// the same density, so a change here moves both.
RingLook ringBands(float r) {
    RingLook look;
    // These limits must match ringInner and ringOuter in makeRingedPlanet, or the fades at t = 0
    // and t = 1 miss the rings' edges.
    const float t = (r - 1.35f) / (2.25f - 1.35f);
    const float bands =
        clamp01(0.5f + 0.5f * fbm(Vec3(r * 14, 0.5f, 0.5f), 5, 420) + 0.12f * std::sin(r * 90));
    // Fully clear within 0.02 of t = 0.62, which is radius 1.35 + 0.62 * 0.9 = 1.908, and closed
    // again 0.04 away.
    const float gap = smoothstep(0.02f, 0.0f, std::fabs(t - 0.62f) - 0.02f);  // one clear division
    look.density =
        clamp01(bands * smoothstep(0.0f, 0.08f, t) * smoothstep(1.0f, 0.85f, t) * (1 - gap) * 0.85f);
    look.colour = mix(mix(rgb(215, 190, 150), rgb(140, 115, 100), clamp01(t * 1.3f - 0.2f)),
                      rgb(235, 225, 205), bands * 0.4f);
    return look;
}

}  // namespace

ViewDrawing makeDesertPlanet() {
    Backdrop backdrop;
    backdrop.starSeed = 6001;
    Canvas canvas = drawBackdrop(backdrop);
    PlanetStyle moon;
    moon.cx = 270, moon.cy = 58, moon.radius = 20;
    moon.sun = {-0.9f, 0.35f, 0.25f};
    moon.ground = moonGround;
    moon.atmosphere = Vec3(0);
    moon.atmosphereHeight = 0.001f;
    // The moon goes first: the world's air reaches 150 * 1.12 = 168 pixels from its centre and the
    // moon's near edge is about 158 away, so the glow has to be added over it.
    drawPlanet(canvas, moon);
    PlanetStyle world;
    world.cx = 150, world.cy = 190, world.radius = 150;
    world.spin = rotateX(0.35f) * rotateY(0.6f);
    world.sun = {-0.9f, 0.35f, 0.25f};
    world.sunColour = rgb(255, 245, 225) * 1.3f;
    world.ground = desertGround;
    world.atmosphere = rgb(230, 150, 90) * 0.35f;
    world.atmosphereHeight = 0.03f;
    drawPlanet(canvas, world);
    return finishViewPicture(canvas, 1.0f, 0.25f);
}

ViewDrawing makeRingedPlanet() {
    Backdrop backdrop;
    backdrop.starSeed = 6002;
    Canvas canvas = drawBackdrop(backdrop);
    PlanetStyle world;
    // Small enough that the rings, 2.25 radii out, stand inside the window.
    world.cx = kViewWidth / 2.0f, world.cy = 162, world.radius = 68;
    world.spin = rotateX(-0.35f) * rotateZ(-0.3f);
    world.sun = {0.85f, 0.3f, 0.35f};
    world.sunColour = rgb(255, 250, 240) * 1.5f;
    world.ground = oceanGround;
    world.atmosphere = rgb(90, 160, 255) * 0.5f;
    world.atmosphereHeight = 0.05f;
    world.rings = true;
    // The z part tips the rings towards us; with none they would be edge-on and drawPlanet would
    // leave them out.
    world.ringNormal = normalize(Vec3(0.25f, 0.95f, 0.28f));
    world.ringInner = 1.35f;
    world.ringOuter = 2.25f;
    world.ringLook = ringBands;
    drawPlanet(canvas, world);
    ViewDrawing drawing = finishViewPicture(canvas, 1.0f, 0.25f);
    // Taken from the same style that was drawn, so the box takes in the rings as well as the
    // globe.
    drawing.subject = planetBox(world);
    return drawing;
}

}  // namespace art
