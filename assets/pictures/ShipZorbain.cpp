// Race 2, the Zorbain: a heavy battleship, a wedge of layered armour with turrets on its deck,
// a bridge tower astern and four great engines glowing red.
#include <cmath>

#include "ShipKit.h"

namespace art {

namespace {

using sdf::Hit;
using sdf::V2;

enum { kArmour = 1, kSlab, kTower, kTurret, kBarrel, kNozzle, kExhaust };

class ZorbainShip : public Model {
public:
    ZorbainShip() {
        boundRadius = 2.3f;
        turn_ = rotateZ(-0.06f);
    }

    Hit distance(Vec3 world) const override {
        const Vec3 p = turn_ * world;
        Hit h;
        const Vec3 q{std::fabs(p.x), p.y, p.z};
        // The hull: its side outline and its plan, cut against each other.
        static const std::vector<V2> side = {{1.6f, -0.02f},  {0.9f, 0.2f},   {0.1f, 0.34f},
                                             {-1.2f, 0.4f},   {-1.7f, 0.36f}, {-1.75f, -0.3f},
                                             {-1.2f, -0.38f}, {0.5f, -0.32f}, {1.25f, -0.14f}};
        static const std::vector<V2> plan = {{0, 1.65f},      {0.3f, 1.0f},    {0.62f, 0.1f},
                                             {0.76f, -0.8f},  {0.72f, -1.75f}, {-0.72f, -1.75f},
                                             {-0.76f, -0.8f}, {-0.62f, 0.1f},  {-0.3f, 1.0f}};
        const float hull =
            std::max(sdf::extrude({p.z, p.y, p.x}, side, 0.8f), sdf::extrude({p.x, p.z, p.y}, plan, 0.5f)) -
            0.015f;
        // A keel ridge and a trench along the deck.
        float body = std::max(hull, -sdf::box(p - Vec3(0, 0.42f, -0.25f), {0.05f, 0.08f, 0.9f}));
        sdf::join(h, body, kArmour);
        // A belt of armour plates hugging the flanks: the hull grown thicker in bands along it.
        const float band = std::fabs(sdf::repeat(p.z + 0.1f, 0.5f, 3.0f)) - 0.22f;
        const float belt = std::max(std::max(hull - 0.05f, band), std::fabs(p.y + 0.06f) - 0.2f);
        sdf::join(h, std::max(belt, 0.25f - q.x), kSlab);
        // A ram at the prow.
        sdf::join(h, sdf::capsule(p, {0, -0.08f, 1.3f}, {0, -0.06f, 1.74f}, 0.03f), kBarrel);
        // The bridge tower astern, in two tiers, with a mast.
        static const std::vector<V2> towerSide = {
            {-0.55f, 0.38f}, {-0.75f, 0.72f}, {-1.2f, 0.76f}, {-1.42f, 0.38f}};
        static const std::vector<V2> bridgeSide = {
            {-0.9f, 0.7f}, {-0.98f, 0.88f}, {-1.2f, 0.9f}, {-1.26f, 0.7f}};
        sdf::join(h, sdf::extrude({p.z, p.y, p.x}, towerSide, 0.3f) - 0.02f, kTower);
        sdf::join(h, sdf::extrude({p.z, p.y, p.x}, bridgeSide, 0.2f) - 0.015f, kTower);
        sdf::join(h, sdf::capsule(p, {0, 0.8f, -1.15f}, {0, 1.15f, -1.2f}, 0.018f), kBarrel);
        // Turrets: two on the centre line, two on the shoulders.
        const Vec3 turrets[] = {{0, 0.36f, 0.55f}, {0, 0.4f, 0.0f}, {0.42f, 0.4f, -0.55f}};
        for (const Vec3& t : turrets) {
            const Vec3 d = (t.x > 0 ? q : p) - t;
            sdf::join(h, sdf::cylinder(d, 0.15f, 0.05f) - 0.015f, kTurret);
            sdf::join(h, sdf::roundBox(d - Vec3(0, 0.07f, -0.02f), {0.09f, 0.04f, 0.1f}, 0.02f), kTurret);
            const Vec3 b{std::fabs(d.x), d.y, d.z};
            sdf::join(h, sdf::capsule(b, {0.05f, 0.08f, 0.05f}, {0.05f, 0.085f, 0.36f}, 0.03f), kBarrel);
        }
        // Four engines astern.
        const Vec3 e{q.x - 0.38f, std::fabs(p.y + 0.02f) - 0.17f, p.z + 1.8f};
        const float nozzle = sdf::cylinder({e.x, e.z, e.y}, 0.14f, 0.1f);
        sdf::join(h, std::max(nozzle, -sdf::cylinder({e.x, e.z + 0.06f, e.y}, 0.1f, 0.1f)), kNozzle);
        sdf::join(h, sdf::cylinder({e.x, e.z + 0.01f, e.y}, 0.1f, 0.03f), kExhaust);
        return h;
    }

    Surface surface(int material, Vec3 world, Vec3 n) const override {
        const Vec3 p = turn_ * world;
        const Vec3 ln = turn_ * n;
        Surface s;
        s.metal = true;
        s.reflect = 0.25f;
        s.specular = 0.5f;
        s.shininess = 20;
        const float grime = 0.75f + 0.35f * fbm(p * 7.0f, 5, 9);
        const Plating pl = plating(p, ln, 0.28f, 0.035f);
        switch (material) {
        case kArmour:
        case kSlab: {
            Vec3 base = material == kSlab ? rgb(96, 108, 104) : rgb(74, 84, 82);
            // A band of rust red along the flanks and the prow.
            if (material == kArmour && std::fabs(p.y + 0.1f) < 0.05f) base = rgb(130, 36, 28);
            s.albedo = base * grime * (0.9f + 0.14f * pl.variety) * (1 - 0.45f * pl.seam);
            // Rows of dim ports along the hull.
            if (material == kArmour && std::fabs(ln.x) > 0.6f && windows(p, ln, 0.09f, 0.5f, 12) > 0.5f &&
                std::fabs(p.y - 0.16f) < 0.1f)
                s.emission = rgb(255, 150, 70) * 0.9f;
            break;
        }
        case kTower:
            s.albedo = rgb(98, 100, 94) * grime * (1 - 0.4f * pl.seam);
            // One row of bridge windows under the brow.
            if (p.y > 0.78f && p.y < 0.84f && ln.z > 0.3f && windows(p, ln, 0.04f, 0.9f, 5) > 0.3f)
                s.emission = rgb(255, 200, 120) * 1.5f;
            break;
        case kTurret: s.albedo = rgb(70, 72, 70) * grime; break;
        case kBarrel:
            s.albedo = rgb(45, 45, 48);
            s.specular = 0.8f;
            break;
        case kNozzle: s.albedo = rgb(60, 52, 48) * grime; break;
        default: s.albedo = Vec3(0); s.emission = rgb(255, 90, 40) * 3.0f;
        }
        return s;
    }

private:
    Mat3 turn_;
};

}  // namespace

ViewDrawing drawZorbainShip() {
    Backdrop backdrop;
    backdrop.starSeed = 4002;
    backdrop.nebula = true;
    backdrop.cloud.seed = 52;
    backdrop.cloud.inner = rgb(255, 150, 70);
    backdrop.cloud.outer = rgb(120, 50, 40);
    backdrop.cloud.strength = 0.16f;
    backdrop.cloud.cx = 0.8f;
    backdrop.cloud.cy = 0.25f;
    backdrop.cloud.dust = 0.8f;
    Camera camera;
    camera.eye = {-2.6f, 1.5f, 2.9f};
    camera.target = {0.05f, 0.0f, -0.2f};
    camera.fovDegrees = 46;  // room beyond the bow gun
    Lighting light =
        shipLighting(rgb(225, 235, 255) * 2.4f, rgb(200, 110, 60) * 0.35f, rgb(255, 140, 80) * 0.3f);
    light.key.towards = {-0.45f, 0.85f, 0.5f};
    light.fill.towards = {0.8f, -0.2f, 0.3f};
    return drawShipPicture(ZorbainShip(), camera, light, backdrop);
}

}  // namespace art
