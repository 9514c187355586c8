// The derelict of the extinct Duralg: a vast ribbed hull, older than the stars around it,
// drifting dark with spires along its back, a few of its glyphs still faintly alight.
#include <cmath>

#include "Noise.h"
#include "Pictures.h"
#include "RayMarch.h"
#include "ViewScene.h"

namespace art {

namespace {

using sdf::Hit;
using sdf::V2;

enum { kHull = 1, kRib, kSpire, kPod, kEngine, kTower };

constexpr float kProw = 3.2f, kStern = -9.0f;

const std::vector<V2>& section() {
    static const std::vector<V2> outline = {{0, 0.75f},  {0.9f, 0.38f},   {1.2f, 0.0f},  {0.9f, -0.45f},
                                            {0, -0.72f}, {-0.9f, -0.45f}, {-1.2f, 0.0f}, {-0.9f, 0.38f}};
    return outline;
}

// How much of the full section the hull has at z: drawn to a point at the prow.
float girth(float z) {
    return std::pow(clamp01((kProw - z) / 2.6f), 0.6f) * (1 - 0.15f * clamp01((-z - 4) / 5));
}

class Derelict : public Model {
public:
    Derelict() {
        boundCentre = {0, 0.3f, -3.0f};
        boundRadius = 7.0f;
    }

    float hullDistance(Vec3 p, float grow) const {
        const float s = std::max(girth(p.z), 0.02f);
        const float d = sdf::polygon({p.x / s, p.y / s}, section()) * s - grow;
        return std::max(d, std::max(p.z - kProw, kStern - p.z));
    }

    Hit distance(Vec3 p) const override {
        Hit h;
        const float hull = hullDistance(p, 0);
        sdf::join(h, hull + 0.015f * ridged(p * 3.0f, 3, 601), kHull);
        const float s = std::max(girth(p.z), 0.02f);
        const bool amidships = p.z < 1.9f && p.z > kStern + 0.3f;
        // Frames round the hull, one every half unit.
        const float zr = sdf::repeat(p.z + 0.25f, 0.5f, 40);
        if (amidships) sdf::join(h, std::max(hullDistance(p, 0.035f), std::fabs(zr) - 0.03f), kRib);
        // Arches over the back, like the ribs of a great beast, every 1.5 units.
        const float za = p.z - 1.5f * std::floor(p.z / 1.5f + 0.5f);
        if (amidships) {
            const float arch = sdf::length2(sdf::length2(p.x, p.y + 0.1f * s) - 1.25f * s, za) - 0.055f * s;
            sdf::join(h, std::max(arch, 0.05f - p.y) * 0.8f, kRib);
        }
        // Blocks along the spine, of every height: towers, vents and halls.
        if (amidships && p.y > 0.3f * s) {
            const float cell = 0.22f * s;
            const float cx = std::floor(p.x / cell + 0.5f), cz = std::floor(p.z / cell + 0.5f);
            const float lx = p.x - cx * cell, lz = p.z - cz * cell;
            const float rise = hash01(static_cast<int>(cx), static_cast<int>(cz), 0, 62);
            const float deck = 0.74f * s - std::fabs(cx * cell) * 0.42f;  // the roof slopes to the sides
            const float height = 0.02f + 0.2f * rise * rise * rise * s;
            if (std::fabs(cx * cell) < 0.7f * s && rise > 0.25f)
                sdf::join(h,
                          sdf::box({lx, p.y - deck - height * 0.5f, lz},
                                   {cell * 0.38f, height * 0.5f + 0.02f, cell * 0.38f}) *
                              0.7f,
                          kTower);
        }
        // Spires in pairs along the upper edges, each its own height.
        const float cell = std::floor((p.z + 0.75f) / 1.5f);
        const float zc = p.z - (cell * 1.5f);
        if (cell < 1 && cell > -6) {
            const float tall = 0.7f + 0.8f * hash01(static_cast<int>(cell), 3, 0, 61);
            const float sc = girth(cell * 1.5f);
            const Vec3 q{std::fabs(p.x), p.y, zc};
            const Vec3 base{0.85f * sc, 0.38f * sc, 0};
            const Vec3 tip = base + Vec3(0.3f, tall, -0.4f);
            const float t = clamp01(dot(q - base, tip - base) / dot(tip - base, tip - base));
            sdf::join(h, (sdf::capsule(q, base, tip, 0.07f * (1 - t) + 0.008f)) * 0.8f, kSpire);
        }
        // Pods along the flanks amidships, and the stern's great engine ring.
        const Vec3 f{std::fabs(p.x), p.y, p.z};
        sdf::join(h, sdf::capsule(f, {1.2f, -0.1f, -2.5f}, {1.15f, -0.1f, -6.5f}, 0.3f), kPod);
        sdf::join(h, sdf::torus(Vec3(p.x, p.z - kStern - 0.1f, p.y), 1.0f, 0.16f), kEngine);
        return h;
    }

    Surface surface(int material, Vec3 p, Vec3 n) const override {
        Surface s;
        s.specular = 0.15f;
        s.shininess = 12;
        const float stain = fbm(p * 1.3f, 5, 611);
        const float crack = ridged(p * 4.0f, 4, 612);
        Vec3 base = mix(rgb(52, 58, 58), rgb(80, 76, 66), clamp01(0.5f + stain));
        if (material == kRib) base = mix(rgb(96, 78, 54), rgb(64, 58, 50), clamp01(0.5f + stain));
        base *= 1 - 0.45f * smoothstep(0.75f, 0.95f, crack);
        const CellHit pit = cells(p * 14.0f, 613);
        base *= 0.75f + 0.25f * smoothstep(0.05f, 0.2f, pit.distance);
        s.albedo = base;
        s.bump = Vec3(noise(p * 30.0f, 1), noise(p * 30.0f, 2), noise(p * 30.0f, 3)) * 0.07f;
        switch (material) {
        case kHull: {
            // Glyphs in a band along the flanks, a few still faintly alight.
            const float u = p.z * 16, v = p.y * 28;
            const int cu = static_cast<int>(std::floor(u)), cv = static_cast<int>(std::floor(v));
            if (std::fabs(p.y) < 0.12f && std::fabs(n.x) > 0.5f) {
                const float glyph = hash01(cu, cv, 0, 614);
                const float fu = fract(u), fv = fract(v);
                const bool inside = fu > 0.2f && fu < 0.8f && fv > 0.15f && fv < 0.85f;
                const bool mark = inside && (std::fabs(fu - 0.5f) < 0.08f ||
                                             std::fabs(fv - (glyph < 0.1f ? 0.3f : 0.6f)) < 0.08f);
                if (glyph < 0.2f && mark) s.emission = rgb(255, 170, 70) * (0.25f + glyph);
            }
            // A breach in the hull near the prow, glowing green from within.
            const float breach = fbm(p * 1.8f + Vec3(3, 0, 0), 4, 615);
            if (breach > 0.42f && p.z > -2 && p.z < 1.5f) {
                s.albedo *= 0.25f;
                s.emission = rgb(80, 255, 170) * (0.6f * smoothstep(0.42f, 0.6f, breach));
            }
            break;
        }
        case kTower: {
            // Rows of small windows, a few still lit.
            const float u = fract(p.z * 40), v = fract(p.y * 60);
            if (std::fabs(n.y) < 0.5f && u > 0.3f && u < 0.7f && v > 0.3f && v < 0.7f &&
                hash01(static_cast<int>(p.z * 40), static_cast<int>(p.y * 60), static_cast<int>(p.x * 40),
                       616) < 0.12f)
                s.emission = rgb(255, 190, 110) * 0.9f;
            break;
        }
        case kEngine:
            s.albedo = base * 0.6f;
            s.emission = rgb(90, 140, 255) * (0.35f * smoothstep(0.2f, -0.2f, n.z));
            break;
        default: break;
        }
        return s;
    }
};

}  // namespace

ViewDrawing makeDerelict() {
    Backdrop backdrop;
    backdrop.starSeed = 8001;
    backdrop.stars = 600;
    backdrop.nebula = true;
    backdrop.cloud.seed = 808;
    backdrop.cloud.scale = 1.0f / 150;
    backdrop.cloud.inner = rgb(255, 90, 60);
    backdrop.cloud.outer = rgb(80, 30, 90);
    backdrop.cloud.strength = 0.22f;
    backdrop.cloud.cx = 0.75f;
    backdrop.cloud.cy = 0.25f;
    backdrop.cloud.rx = 0.8f;
    backdrop.cloud.ry = 0.7f;
    backdrop.cloud.dust = 1.0f;
    Canvas canvas = drawBackdrop(backdrop);
    Camera camera;
    camera.eye = {2.0f, 1.05f, 2.6f};
    camera.target = {-0.9f, 0.2f, -5.0f};
    camera.fovDegrees = 68;
    Lighting light;
    light.key = {Vec3(0.6f, 0.75f, 0.45f), rgb(190, 205, 255) * 2.0f};
    light.fill = {Vec3(0.4f, -0.7f, 0.2f), rgb(160, 70, 110) * 0.25f};
    light.fogColour = rgb(40, 14, 24) * 0.5f;
    light.fogStart = 2.0f;
    light.fogDensity = 0.1f;
    light.ambient = Vec3(0.01f);
    light.rim = rgb(255, 110, 80) * 0.2f;
    light.skyUp = Vec3(0.01f);
    renderModel(canvas, Derelict(), camera, light, 3);
    return finishViewPicture(canvas, 1.15f, 0.5f);
}

}  // namespace art
