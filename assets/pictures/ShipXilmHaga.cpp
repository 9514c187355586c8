// Race 4, the Xilm Haga: a living ship like a great squid, a long mantle with fins, a head with
// glowing eyes and a trail of tentacles; its skin in scales and spotted with glowing cells.
#include <cmath>

#include "ShipKit.h"

namespace art {

namespace {

using sdf::Hit;

// kSkin and kTentacle share the default case in surface(), where the material is tested again for
// scale size and for the glowing cells.
enum { kSkin = 1, kEye, kTentacle, kFin, kTip };

constexpr int kTentacles = 8;
// Nine joints make eight capsules per tentacle, so each distance sample tests 64 of them. There
// must be at least two joints, because kJoints - 1 is used as a divisor.
constexpr int kJoints = 9;

class XilmHagaShip : public Model {
public:
    XilmHagaShip() {
        // The centre sits behind the origin because the body is lopsided: the mantle ends at z =
        // 1.3, while the longest tentacle can reach -0.95 - 1.7 = -2.65.
        boundCentre = {0, -0.1f, -0.5f};
        boundRadius = 2.3f;
        turn_ = rotateX(0.2f) * rotateZ(0.08f);
        // The tentacles leave a ring under the head and stream back in slow waves.
        Random random(404);
        for (int k = 0; k < kTentacles; ++k) {
            const float a = k * 2 * kPi / kTentacles + 0.3f;
            // Two draws per tentacle, phase first. Adding or reordering draws changes the shape of
            // the tentacles that follow, though the fixed seed keeps every run alike.
            const float phase = random.range(0, 6.28f), reach = random.range(1.2f, 1.7f);
            for (int j = 0; j < kJoints; ++j) {
                const float t = j / float(kJoints - 1);
                const float spread = 0.17f + 0.35f * t;
                // The sway and droop terms are scaled by t, so they vanish at the root and each
                // tentacle starts exactly on a ring of radius 0.17, at z = -0.95.
                joint_[k][j] = {spread * std::cos(a) + 0.12f * t * std::sin(t * 5 + phase),
                                spread * std::sin(a) - 0.25f * t * t + 0.1f * t * std::cos(t * 4 + phase),
                                -0.95f - reach * t};
            }
        }
    }

    float tentacles(Vec3 p) const {
        float arms = 1e9f;
        for (int k = 0; k < kTentacles; ++k)
            for (int j = 0; j + 1 < kJoints; ++j) {
                // The radius is constant within a capsule and steps down from 0.065 to about 0.022
                // at j = 7; the last joint starts no capsule, so 0.016 is not reached.
                const float r = mix(0.065f, 0.016f, j / float(kJoints - 1));
                arms = std::min(arms, sdf::capsule(p, joint_[k][j], joint_[k][j + 1], r));
            }
        return arms;
    }

    Hit distance(Vec3 world) const override {
        const Vec3 p = turn_ * world;
        Hit h;
        // The mantle narrows to a point ahead; the head sits behind it.
        const float taper = 1 - 0.35f * smoothstep(-0.4f, 1.3f, p.z);
        // Dividing x and y by taper narrows the mantle, down to 65 percent at z = 1.3. That
        // stretches the space being measured, so the result is multiplied by taper again;
        // otherwise distances would come out too long and a ray could step through the skin.
        float body =
            sdf::ellipsoid(Vec3(p.x / taper, p.y / taper, p.z) - Vec3(0, 0, 0.35f), {0.42f, 0.4f, 0.95f}) *
            taper;
        body = sdf::smoothUnion(body, sdf::ellipsoid(p - Vec3(0, -0.02f, -0.7f), {0.33f, 0.3f, 0.34f}), 0.1f);
        sdf::join(h, body + 0.008f * noise(p * 16.0f, 3), kSkin);
        // One flat ellipsoid, wider than the mantle, passes through it and shows as a fin on both
        // sides.
        sdf::join(h, sdf::ellipsoid(p - Vec3(0, 0, 0.95f), {0.78f, 0.035f, 0.36f}), kFin);
        const Vec3 q{std::fabs(p.x), p.y, p.z};
        sdf::join(h, sdf::sphere(q - Vec3(0.27f, 0.06f, -0.66f), 0.075f), kEye);
        sdf::join(h, tentacles(p), kTentacle);
        for (int k = 0; k < kTentacles; ++k)
            sdf::join(h, sdf::sphere(p - joint_[k][kJoints - 1], 0.03f), kTip);
        return h;
    }

    Surface surface(int material, Vec3 world, Vec3) const override {
        const Vec3 p = turn_ * world;
        Surface s;
        s.wrap = 0.35f;
        s.specular = 0.3f;
        s.shininess = 24;
        s.reflect = 0.15f;
        switch (material) {
        case kEye:
            s.albedo = Vec3(0.02f);
            s.emission = rgb(170, 255, 110) * 2.4f;
            s.specular = 1.5f;
            s.shininess = 120;
            break;
        case kTip:
            s.albedo = Vec3(0);
            s.emission = rgb(90, 255, 220) * 2.5f;
            break;
        case kFin: {
            // Angles are taken about z = 0.6, so the veins fan out from there. The value is 0 on a
            // vein and 0.5 midway between two; the glow needs it under 0.06.
            const float vein = std::fabs(fract(std::atan2(p.x, p.z - 0.6f) * 5) - 0.5f);
            s.albedo = mix(rgb(50, 24, 70), rgb(100, 50, 110), vein * 2);
            s.emission = rgb(70, 220, 255) * (0.5f * (1 - smoothstep(0.0f, 0.06f, vein)));
            break;
        }
        default: {
            // Scales from cells; rows of them glow along the mantle.
            const CellHit c = cells(p * (material == kTentacle ? 26.0f : 11.0f), 17);
            // The gap between the nearest and second nearest cell shrinks to nothing at a border,
            // so creases fall to 60 percent brightness and scale middles stay full.
            const float crease = smoothstep(0.0f, 0.14f, c.second - c.distance);
            // The edges run from high to low: 0 above y = 0.05, 1 below -0.35. At y = -0.15 it is
            // 0.5, a quarter blend of the pale colour.
            const float belly = smoothstep(0.05f, -0.35f, p.y);
            Vec3 skin = mix(rgb(110, 36, 120), rgb(50, 120, 160), clamp01(0.5f + 0.9f * fbm(p * 2.2f, 3, 8)));
            skin = mix(skin, rgb(230, 170, 170), belly * 0.5f);
            s.albedo = skin * (0.6f + 0.4f * crease) * (0.85f + 0.3f * c.id);
            s.bump = Vec3(noise(p * 30.0f, 1), noise(p * 30.0f, 2), noise(p * 30.0f, 3)) * 0.08f;
            const float stripe = std::fabs(std::fabs(std::atan2(p.y, p.x)) - 1.1f);
            // Only some cells of the mantle and head light up, chosen by id. The glow fades from
            // 1.5 at the cell centre to 0.75 at distance 0.14 and nothing at 0.28, so it has no
            // hard edge.
            if (material == kSkin && c.id < 0.35f && stripe < 0.35f && c.distance < 0.28f && p.z > -0.4f)
                s.emission = rgb(80, 255, 210) * (1.5f * (1 - c.distance / 0.28f));
        }
        }
        return s;
    }

private:
    Mat3 turn_;
    // Tentacle joints in ship space, filled once by the constructor and only read afterwards by
    // tentacles() and distance().
    Vec3 joint_[kTentacles][kJoints];
};

}  // namespace

ViewDrawing drawXilmHagaShip() {
    Backdrop backdrop;
    backdrop.starSeed = 4004;
    backdrop.nebula = true;
    backdrop.cloud.seed = 94;
    backdrop.cloud.inner = rgb(120, 255, 170);
    backdrop.cloud.outer = rgb(30, 90, 120);
    backdrop.cloud.strength = 0.12f;
    backdrop.cloud.cx = 0.3f;
    backdrop.cloud.cy = 0.3f;
    backdrop.cloud.dust = 0.8f;
    Camera camera;
    camera.eye = {-4.1f, 1.7f, -0.2f};
    camera.target = {0, -0.12f, -0.62f};
    camera.fovDegrees = 48;
    Lighting light =
        shipLighting(rgb(255, 230, 220) * 1.7f, rgb(60, 160, 140) * 0.45f, rgb(120, 255, 200) * 0.4f);
    // shipLighting() sets its own key and fill directions, so these must come after the call.
    light.key.towards = {-0.6f, 0.9f, 0.6f};
    light.fill.towards = {0.3f, -0.8f, -0.4f};
    return drawShipPicture(XilmHagaShip(), camera, light, backdrop);
}

}  // namespace art
