// Race 5, the Zopla Uy Hia: a ship grown of crystal, a burst of glassy blue prisms round a
// glowing core.
#include <cmath>

#include "ShipKit.h"

namespace art {

namespace {

using sdf::Hit;

enum { kCrystal = 1, kCore, kCage };

constexpr int kCrystals = 15;

struct Prism {
    Mat3 toLocal;  // the prism's axis becomes z
    float length;  // from the core to the tip
    float radius;
    float hue;
};

class ZoplaShip : public Model {
public:
    ZoplaShip() {
        boundRadius = 2.0f;
        turn_ = rotateX(0.35f) * rotateY(0.5f);
        Random random(505);
        for (int i = 0; i < kCrystals; ++i) {
            // Spread over a sphere (a spiral of even steps), flattened a little into a disc.
            const float y = 1 - 2 * (i + 0.5f) / kCrystals;
            const float ring = std::sqrt(1 - y * y), a = i * 2.39996f;
            const Vec3 d = normalize(Vec3(ring * std::cos(a), y * 0.7f, ring * std::sin(a)));
            const Vec3 u = normalize(cross(d, std::fabs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
            prism_[i].toLocal = {d, u, cross(d, u)};
            prism_[i].length = random.range(0.8f, 1.55f);
            prism_[i].radius = random.range(0.11f, 0.18f);
            prism_[i].hue = random.real();
        }
    }

    static float hexagon(float x, float y) {
        x = std::fabs(x), y = std::fabs(y);
        return std::max(x * 0.866f + y * 0.5f, y);
    }

    float prismDistance(Vec3 p, const Prism& c) const {
        const Vec3 q = c.toLocal * p;  // along +x from the core
        const float across = hexagon(q.y, q.z);
        const float body = std::max(across - c.radius, std::max(-q.x - 0.1f, q.x - c.length));
        // A pointed tip: planes leaning in over the last stretch.
        const float tip = across + (q.x - (c.length - c.radius * 2.2f)) * 0.45f - c.radius;
        return std::max(body, tip) * 0.8f;
    }

    Hit distance(Vec3 world) const override {
        const Vec3 p = turn_ * world;
        Hit h;
        for (int i = 0; i < kCrystals; ++i) sdf::join(h, prismDistance(p, prism_[i]), kCrystal);
        // The core: a faceted stone in a cage of rings.
        const Vec3 a = abs(p);
        sdf::join(h, (a.x + a.y + a.z - 0.38f) * 0.57f, kCore);
        sdf::join(h, sdf::torus(p, 0.42f, 0.018f), kCage);
        sdf::join(h, sdf::torus(Vec3(p.x, p.z, p.y), 0.42f, 0.018f), kCage);
        return h;
    }

    int nearestPrism(Vec3 p) const {
        int best = 0;
        float bestD = 1e9f;
        for (int i = 0; i < kCrystals; ++i) {
            const float d = prismDistance(p, prism_[i]);
            if (d < bestD) bestD = d, best = i;
        }
        return best;
    }

    Surface surface(int material, Vec3 world, Vec3) const override {
        const Vec3 p = turn_ * world;
        Surface s;
        switch (material) {
        case kCrystal: {
            const Prism& c = prism_[nearestPrism(p)];
            const float along = (c.toLocal * p).x / c.length;
            const Vec3 tint = mix(rgb(80, 200, 255), rgb(170, 120, 255), c.hue);
            // Glass lit from within: brightest near the core, and where it is seen
            // edge-on (the light runs along the crystal to its faces).
            s.albedo = tint * 0.15f;
            s.emission = tint * (0.12f + 0.7f * (1 - along) * (1 - along)) +
                         rgb(220, 250, 255) * 0.4f * smoothstep(0.85f, 1.0f, along);
            s.specular = 2.0f;
            s.shininess = 160;
            s.reflect = 1.0f;
            // Faint growth lines across the faces.
            if (std::fabs(fract(along * 9 + c.hue) - 0.5f) < 0.04f) s.emission *= 1.5f;
            break;
        }
        case kCore:
            s.albedo = Vec3(0.1f);
            s.emission = rgb(230, 250, 255) * 3.2f;
            break;
        default:
            s.albedo = rgb(200, 210, 230);
            s.metal = true;
            s.specular = 1.0f;
            s.reflect = 0.6f;
        }
        return s;
    }

private:
    Mat3 turn_;
    Prism prism_[kCrystals];
};

}  // namespace

ViewDrawing drawZoplaShip() {
    Backdrop backdrop;
    backdrop.starSeed = 4005;
    backdrop.nebula = true;
    backdrop.cloud.seed = 115;
    backdrop.cloud.inner = rgb(200, 120, 255);
    backdrop.cloud.outer = rgb(60, 40, 160);
    backdrop.cloud.strength = 0.14f;
    backdrop.cloud.cx = 0.6f;
    backdrop.cloud.cy = 0.5f;
    backdrop.cloud.rx = 0.7f;
    Camera camera;
    camera.eye = {0.4f, 1.1f, 3.7f};
    camera.target = {0, 0, 0};
    camera.fovDegrees = 44;
    Lighting light =
        shipLighting(rgb(230, 240, 255) * 1.6f, rgb(140, 90, 255) * 0.4f, rgb(140, 200, 255) * 0.5f);
    light.skyUp = rgb(120, 140, 220) * 0.5f;
    light.skyDown = rgb(60, 30, 90) * 0.3f;
    return drawShipPicture(ZoplaShip(), camera, light, backdrop, 1.0f,
                           [&](Canvas& canvas, const Camera& framed) {
                               addSceneGlow(canvas, framed, Vec3(0), 0.5f, rgb(150, 200, 255) * 0.35f, 1.3f);
                           });
}

}  // namespace art
