// Race 3, the Q'werm: a small, fast and deadly craft, a glossy black dart with two blades
// sweeping forward like mandibles, edged in magenta light, racing past with its drive ablaze.
#include <cmath>

#include "ShipKit.h"

namespace art {

namespace {

using sdf::Hit;
using sdf::V2;

enum { kBody = 1, kCanopy, kBlade, kFin, kDrive };

const std::vector<V2>& bladeOutline() {
    // In the plane of the wing: x out from the body, z forward.
    // A crescent: out from the body, then curving in to a point ahead of the nose.
    static const std::vector<V2> outline = {{0.12f, -0.8f}, {0.6f, -0.5f}, {0.95f, -0.05f}, {1.05f, 0.5f},
                                            {0.92f, 1.05f}, {0.6f, 1.62f}, {0.66f, 1.1f},   {0.7f, 0.55f},
                                            {0.55f, 0.1f},  {0.12f, 0.1f}};
    return outline;
}

class QwermShip : public Model {
public:
    QwermShip() {
        boundRadius = 2.0f;
        turn_ = rotateZ(0.45f) * rotateX(0.1f) * rotateY(0.35f);
    }

    Hit distance(Vec3 world) const override {
        const Vec3 p = turn_ * world;
        Hit h;
        float body = sdf::ellipsoid(p - Vec3(0, 0, 0.05f), {0.2f, 0.12f, 1.25f});
        body = sdf::smoothUnion(body, sdf::ellipsoid(p - Vec3(0, 0.02f, -0.75f), {0.28f, 0.16f, 0.4f}), 0.1f);
        sdf::join(h, body, kBody);
        sdf::join(h, sdf::ellipsoid(p - Vec3(0, 0.08f, 0.35f), {0.09f, 0.08f, 0.36f}), kCanopy);
        // The blades, bent down a little from the body.
        const Vec3 q{std::fabs(p.x), p.y, p.z};
        const Vec3 w = rotateZ(0.22f) * (q - Vec3(0.1f, 0, 0));
        const float blade = sdf::extrude({w.x, w.z, w.y}, bladeOutline(), 0.016f) - 0.008f;
        sdf::join(h, blade, kBlade);
        // Two tail fins, raked back.
        static const std::vector<V2> fin = {{-0.5f, 0.05f}, {-0.95f, 0.42f}, {-1.1f, 0.4f}, {-0.95f, 0.05f}};
        const Vec3 f = rotateZ(-0.45f) * (q - Vec3(0.12f, 0.04f, 0));
        sdf::join(h, sdf::extrude({f.z, f.y, f.x}, fin, 0.012f) - 0.006f, kFin);
        sdf::join(h, sdf::ellipsoid(p - Vec3(0, 0.02f, -1.13f), {0.13f, 0.08f, 0.06f}), kDrive);
        return h;
    }

    Surface surface(int material, Vec3 world, Vec3) const override {
        const Vec3 p = turn_ * world;
        Surface s;
        s.albedo = rgb(16, 12, 24);
        s.specular = 1.4f;
        s.shininess = 70;
        s.reflect = 0.6f;
        switch (material) {
        case kCanopy:
            s.albedo = rgb(20, 8, 26);
            s.emission = rgb(255, 80, 200) * (0.06f + 0.12f * smoothstep(0.0f, 0.3f, p.z - 0.2f));
            s.shininess = 140;
            s.reflect = 1.2f;
            break;
        case kBlade: {
            const Vec3 q{std::fabs(p.x), p.y, p.z};
            const Vec3 w = rotateZ(0.22f) * (q - Vec3(0.1f, 0, 0));
            const float edge = -sdf::polygon({w.x, w.z}, bladeOutline());
            s.emission = rgb(255, 50, 190) * (1.6f * (1 - smoothstep(0.004f, 0.014f, edge)));
            // Thin lines of light along the blade.
            const float vein = std::fabs(fract(w.x * 7 - w.z * 2.5f) - 0.5f);
            if (vein < 0.025f && edge > 0.05f) s.emission += rgb(180, 60, 255) * 0.35f;
            s.albedo = rgb(22, 15, 34) * (0.9f + 0.2f * fbm(p * 12.0f, 3, 4));
            break;
        }
        case kDrive:
            s.albedo = Vec3(0);
            s.emission = rgb(220, 140, 255) * 4.0f;
            break;
        default: {
            const float ridge = std::fabs(fract(p.z * 6) - 0.5f);
            s.albedo = rgb(18, 13, 28) * (ridge < 0.04f ? 0.4f : 1.0f);
            if (std::fabs(p.x) < 0.015f && p.y > 0) s.emission = rgb(255, 60, 190) * 1.2f;
        }
        }
        return s;
    }

    // From the ship's own frame to the scene's.
    Mat3 toScene() const { return turn_.transposed(); }

private:
    Mat3 turn_;
};

}  // namespace

ViewDrawing drawQwermShip() {
    Backdrop backdrop;
    backdrop.starSeed = 4003;
    backdrop.stars = 260;
    backdrop.starBrightness = 1.1f;
    backdrop.streakX = 26;
    backdrop.streakY = -20;
    backdrop.nebula = true;
    backdrop.cloud.seed = 73;
    backdrop.cloud.inner = rgb(255, 60, 120);
    backdrop.cloud.outer = rgb(110, 30, 160);
    backdrop.cloud.strength = 0.14f;
    backdrop.cloud.cx = 0.75f;
    backdrop.cloud.cy = 0.7f;
    backdrop.cloud.dust = 0.7f;
    Camera camera;
    camera.eye = {1.2f, 3.4f, 3.4f};
    camera.target = {0.05f, -0.05f, -0.1f};
    camera.fovDegrees = 44;
    Lighting light =
        shipLighting(rgb(255, 235, 245) * 2.3f, rgb(150, 60, 200) * 0.15f, rgb(255, 90, 200) * 0.3f);
    light.skyUp = rgb(120, 100, 150) * 0.35f;
    light.skyDown = rgb(30, 10, 40) * 0.2f;
    QwermShip ship;
    return drawShipPicture(ship, camera, light, backdrop, 1.0f, [&](Canvas& canvas, const Camera& framed) {
        // The drive's flame, trailing behind.
        const Mat3 back = ship.toScene();
        for (int k = 0; k < 14; ++k) {
            const float t = k / 13.0f;
            addSceneGlow(canvas, framed, back * Vec3(0, 0.02f, -1.2f - t * 1.1f), 0.07f * (1 + t),
                         rgb(200, 120, 255) * (0.5f * (1 - t) * (1 - t)));
        }
    });
}

}  // namespace art
