// The enemy ship blowing up, in two frames: a white-hot fireball throwing out sparks and
// shards, then a larger, cooling cloud of fire and smoke inside a ring of shock.
#include <cmath>

#include "Noise.h"
#include "Pictures.h"
#include "Random.h"
#include "Sdf.h"
#include "ViewScene.h"

namespace art {

namespace {

// Glowing gas by its heat, 0 (cold, dark) to 1 (white hot); bright enough to bloom.
Vec3 fireColour(float heat) {
    struct Stop {
        float at;
        Vec3 colour;
    };
    static const Stop stops[] = {{0.0f, Vec3(0)},
                                 {0.15f, rgb(70, 10, 4)},
                                 {0.35f, rgb(210, 50, 8)},
                                 {0.55f, rgb(255, 130, 25)},
                                 {0.75f, rgb(255, 215, 100)},
                                 {0.9f, rgb(255, 250, 225)},
                                 {1.0f, rgb(255, 255, 255)}};
    heat = clamp01(heat);
    for (int i = 1; i < 7; ++i)
        if (heat <= stops[i].at) {
            const float t = (heat - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return mix(stops[i - 1].colour, stops[i].colour, t) * (0.7f + 2.0f * heat * heat * heat);
        }
    return stops[6].colour * 2.7f;
}

// Callers fill this by position, so reordering the fields would silently change the pictures.
struct Blast {
    float cx, cy;      // centre, pixels
    float radius;      // of the fire
    float heat;        // 1 fresh, lower as it cools
    float smoke;       // 0 none .. 1 thick
    float smokeReach;  // how far out the smoke goes, in radii
    uint32_t seed;
};

void drawFireball(Canvas& canvas, const Blast& b) {
    parallelRows(canvas.height, [&](int y) {
        for (int x = 0; x < canvas.width; ++x) {
            const float dx = (x + 0.5f - b.cx) / b.radius, dy = (y + 0.5f - b.cy) / b.radius;
            const float r = std::sqrt(dx * dx + dy * dy);
            const Vec3 q{dx * 2.2f, dy * 2.2f, b.seed * 0.1f};
            const Vec3 warp{fbm(q + Vec3(3, 1, 0), 4, b.seed), fbm(q + Vec3(7, 5, 0), 4, b.seed + 3), 0};
            const float turbulence = fbm(q + warp * 1.2f, 6, b.seed + 9);
            const float billow = 1 - std::fabs(fbm(q * 1.7f + warp, 5, b.seed + 19));
            Vec3& pixel = canvas.at(x, y);
            // Smoke outside and among the flames, lit from within.
            const float smokeEdge = b.smokeReach * (0.8f + 0.35f * turbulence);
            const float smoke =
                b.smoke * smoothstep(smokeEdge, smokeEdge * 0.7f, r) * clamp01(billow * 1.6f - 0.45f);
            const Vec3 smokeColour = mix(rgb(22, 18, 18), rgb(140, 60, 25), smoothstep(1.3f, 0.7f, r));
            pixel = pixel * (1 - smoke) + smokeColour * (smoke * 0.35f);
            // The fire: hottest at the middle, its edge broken by the turbulence.
            const float edge = r * (1 - 0.38f * turbulence) - 0.1f * billow;
            const float heat = b.heat * std::pow(clamp01(1 - edge), 0.9f) * (0.5f + 0.6f * billow);
            pixel += fireColour(heat) * smoothstep(1.05f, 0.75f, edge);
        }
    });
}

void drawSparks(Canvas& canvas, Random& random, float cx, float cy, int count, float reach, float heat) {
    for (int i = 0; i < count; ++i) {
        const float a = random.real() * 2 * kPi, d = reach * (0.3f + 0.9f * random.real());
        const float length = 4 + 14 * random.real();
        const float hue = random.real(), dim = random.real();
        const Vec3 colour = fireColour(0.65f + 0.35f * hue * heat) * (0.25f + 0.5f * dim);
        for (int k = 0; k < 12; ++k) {
            const float t = k / 11.0f, at = d - length * t;
            canvas.add(static_cast<int>(cx + std::cos(a) * at), static_cast<int>(cy + std::sin(a) * at),
                       colour * (1 - t));
        }
        addGlow(canvas, cx + std::cos(a) * d, cy + std::sin(a) * d, 0.8f, colour * 0.5f, 1.8f);
    }
}

// Shards of hull, dark, with their edges facing the blast lit hot.
void drawShards(Canvas& canvas, Random& random, float cx, float cy, int count, float near, float far) {
    for (int i = 0; i < count; ++i) {
        const float a = random.real() * 2 * kPi, d = near + (far - near) * random.real();
        const float sx = cx + std::cos(a) * d, sy = cy + std::sin(a) * d;
        const float size0 = random.real(), size1 = random.real();
        const float size = 3 + 9 * size0 * size1;
        std::vector<sdf::V2> shape;
        const int corners = 3 + random.below(3);
        const float spin = random.real() * 6.28f;
        for (int k = 0; k < corners; ++k) {
            const float ka = spin + k * 2 * kPi / corners + random.range(-0.4f, 0.4f);
            const float kr = size * random.range(0.5f, 1.2f) * (k == 0 ? 1.8f : 1.0f);
            shape.push_back({sx + std::cos(ka) * kr, sy + std::sin(ka) * kr});
        }
        const int reach = static_cast<int>(size * 2.2f) + 2;
        for (int y = static_cast<int>(sy) - reach; y <= static_cast<int>(sy) + reach; ++y)
            for (int x = static_cast<int>(sx) - reach; x <= static_cast<int>(sx) + reach; ++x) {
                if (!canvas.inside(x, y)) continue;
                const float dist = sdf::polygon({x + 0.5f, y + 0.5f}, shape);
                const float cover = clamp01(0.5f - dist);
                if (cover <= 0) continue;
                // Lit on the side that faces the blast.
                const float tx = cx - x, ty = cy - y, tl = std::sqrt(tx * tx + ty * ty) + 1e-3f;
                const float facing = clamp01(((sx - x) * -tx + (sy - y) * -ty) / (tl * size) + 0.4f);
                const Vec3 lit = mix(rgb(14, 12, 12), rgb(255, 130, 45) * 0.8f,
                                     (1 - facing) * smoothstep(far * 1.3f, 0.0f, d));
                canvas.at(x, y) = mix(canvas.at(x, y), lit, cover);
            }
    }
}

// The fireball's radius in each frame, in pixels.
constexpr float kFireballRadius[2] = {78, 106};

// The second frame's shock ring: half-axes and slant, and how far its glow shows beyond them.
struct ShockRing {
    float rx, ry, tilt, glow;
};
constexpr ShockRing kRing = {138, 54, -0.3f, 8};

// A thin ring of shocked gas round the blast, seen at a slant.
void drawShockRing(Canvas& canvas, float cx, float cy, float rx, float ry, float tilt, uint32_t seed) {
    const float c = std::cos(tilt), s = std::sin(tilt);
    parallelRows(canvas.height, [&](int y) {
        for (int x = 0; x < canvas.width; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            // Turns the pixel into the ring's own axes and divides by its radii, so the slanted
            // ellipse becomes a circle of radius 1.
            const float u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
            const float r = std::sqrt(u * u + v * v);
            // Back to pixels, measured by the long radius; across the short axis the band comes
            // out thinner, as a tilted ring would look.
            const float band = (r - 1) * rx;
            const float a = std::atan2(v, u);
            // Sampling the noise round a circle makes it meet itself where atan2 jumps from pi to
            // -pi; using the angle directly would leave a seam.
            const float ragged = 0.6f + 0.6f * fbm(Vec3(std::cos(a) * 3, std::sin(a) * 3, 2), 4, seed);
            // A sharp line, down to about 61% three pixels away, over a much wider, faint haze.
            const float glow = std::exp(-band * band / 18) * 0.8f + std::exp(-band * band / 300) * 0.15f;
            canvas.at(x, y) += rgb(150, 200, 255) * (glow * ragged * 1.3f) * (r < 1 ? 0.7f : 1.0f);
        }
    });
}

}  // namespace

ViewDrawing makeExplosion(int frame) {
    Backdrop backdrop;
    backdrop.starSeed = 5100;  // the same sky in both frames
    Canvas canvas = drawBackdrop(backdrop);
    Random random(5200 + frame);
    const float cx = kViewWidth / 2.0f + 4, cy = kViewHeight / 2.0f - 6;
    if (frame == 1) {
        addGlow(canvas, cx, cy, 40, rgb(255, 170, 90) * 0.3f, 1.4f);
        drawFireball(canvas, {cx, cy, kFireballRadius[0], 1.0f, 0.35f, 1.5f, 71});
        drawSparks(canvas, random, cx, cy, 160, 150, 1.0f);
        drawShards(canvas, random, cx, cy, 22, 55, 120);
        addSpikes(canvas, cx, cy, 30, rgb(255, 230, 180) * 0.25f, 0.35f);
        addGlow(canvas, cx, cy, 14, rgb(255, 250, 235) * 3.0f, 1.6f);
    } else {
        addGlow(canvas, cx, cy, 70, rgb(255, 120, 50) * 0.12f, 1.4f);
        drawShockRing(canvas, cx, cy, kRing.rx, kRing.ry, kRing.tilt, 93);
        drawFireball(canvas, {cx, cy, kFireballRadius[1], 0.62f, 0.9f, 1.35f, 72});
        drawSparks(canvas, random, cx, cy, 220, 175, 0.6f);
        drawShards(canvas, random, cx, cy, 30, 110, 190);
    }
    ViewDrawing drawing = finishViewPicture(canvas, 1.0f, 0.45f);
    // The blast is the fireball, to its ragged edge, and the shock ring with its glow; the
    // sparks and shards fly out of the frame.
    const float reach = kFireballRadius[frame - 1] * 1.05f;
    Box blast = ellipseBox(cx, cy, reach, reach);
    if (frame != 1) blast.include(ellipseBox(cx, cy, kRing.rx, kRing.ry, kRing.tilt, kRing.glow));
    drawing.subject = blast;
    return drawing;
}

}  // namespace art
