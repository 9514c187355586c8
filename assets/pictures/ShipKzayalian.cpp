// Race 7, the Kzayalians: a ring ship, a segmented crimson ring round a double-pointed spindle
// with a blazing core, held by three spokes; the ring's inner face burns with red energy.
#include <cmath>

#include "ShipKit.h"

namespace art {

namespace {

using sdf::Hit;
using sdf::V2;

// distance puts these in Hit, and trace hands them back to surface. They start at 1 because 0 is
// what a Hit holds before anything is joined. kSpoke is coloured by the default case.
enum { kRing = 1, kRingInner, kSpindle, kCore, kSpoke, kPod };

constexpr float kRingRadius = 1.25f;

class KzayalianShip : public Model {
public:
    KzayalianShip() {
        // Must enclose everything distance builds, since rays are marched only inside this sphere.
        // The pods reach farthest, to 1.25 + 0.18 + 0.09 = 1.52 from the centre.
        boundRadius = 1.9f;
        turn_ = rotateX(1.05f) * rotateZ(0.35f) * rotateY(0.2f);
    }

    Hit distance(Vec3 world) const override {
        // Into the ship's own frame, where the ring lies flat round y. A rotation keeps lengths,
        // so distances found here hold in the scene too.
        const Vec3 p = turn_ * world;
        Hit h;
        // The ring: a flat box section swept round the y axis, notched into segments.
        const float r = sdf::length2(p.x, p.z);
        const float a = std::atan2(p.z, p.x);
        const float sector = 2 * kPi / 12;
        // Angle from the nearest multiple of 30 degrees, so one notch serves for all twelve: 40
        // degrees gives 10, and at r = 1.25 that is 0.22 along the arc.
        const float local = a - sector * std::floor(a / sector + 0.5f);
        const float across = std::fabs(local) * r;  // distance round the ring from a notch
        const float dx = std::fabs(r - kRingRadius) - 0.16f, dy = std::fabs(p.y) - 0.09f;
        float ring =
            std::min(std::max(dx, dy), 0.0f) + sdf::length2(std::max(dx, 0.0f), std::max(dy, 0.0f)) - 0.02f;
        ring = std::max(ring, -(across - 0.035f));  // the notches
        // The inner material covers radii from 1.07 to 1.15, so it also takes a strip of the flat
        // faces; surface fades the glow out by |y| = 0.1 to keep those dark.
        sdf::join(h, ring, r < kRingRadius - 0.1f ? kRingInner : kRing);
        // Pods on the ring's outer face, every other segment.
        const float podAngle = a - 2 * sector * std::floor(a / (2 * sector)) - sector;
        const Vec3 pod{r * std::cos(podAngle) - kRingRadius - 0.18f, p.y, r * std::sin(podAngle)};
        sdf::join(h, sdf::ellipsoid(pod, {0.09f, 0.07f, 0.16f}), kPod);
        // The spindle along the ring's axis.
        static const std::vector<V2> spindle = {{0, -1.15f},   {0.06f, -0.7f}, {0.16f, -0.3f}, {0.2f, -0.12f},
                                                {0.2f, 0.12f}, {0.16f, 0.3f},  {0.06f, 0.7f},  {0, 1.15f}};
        float core = sdf::lathe(p, spindle);
        // The cutter is wider than the spindle (0.3 against 0.2), so it severs it completely; the
        // core sphere fills the gap and shows through.
        core = std::max(core, -sdf::cylinder(p, 0.3f, 0.08f));  // a window round its middle
        sdf::join(h, core, kSpindle);
        sdf::join(h, sdf::sphere(p, 0.15f), kCore);
        // Three spokes.
        const float spokeSector = 2 * kPi / 3;
        const float sa = a - spokeSector * std::floor(a / spokeSector + 0.5f);
        const Vec3 sp{r * std::cos(sa), p.y, r * std::sin(sa)};
        // The inner end, 0.18 less its 0.04 cap, reaches into the core's 0.15 radius; the outer
        // end lies beyond the ring's inner edge at 1.07.
        sdf::join(h, sdf::capsule(sp, {0.18f, 0, 0}, {kRingRadius - 0.1f, 0, 0}, 0.04f), kSpoke);
        return h;
    }

    Surface surface(int material, Vec3 world, Vec3 n) const override {
        const Vec3 p = turn_ * world;
        // The normal must be turned as well: the tests on ln.y tell the ring's flat faces from its
        // sides.
        const Vec3 ln = turn_ * n;
        Surface s;
        s.metal = true;
        s.specular = 0.9f;
        s.shininess = 45;
        s.reflect = 0.5f;
        const float grain = 0.85f + 0.25f * fbm(p * 10.0f, 3, 71);
        switch (material) {
        case kRing: {
            const float a = std::atan2(p.z, p.x);
            // Plates of 10 degrees; the outer 4% at both ends of each is darkened below as a seam.
            const float plate = fract(a * 36 / (2 * kPi));
            const float r = sdf::length2(p.x, p.z);
            s.albedo = (std::fabs(ln.y) > 0.7f ? rgb(140, 16, 24) : rgb(36, 26, 30)) * grain *
                       (std::fabs(plate - 0.5f) > 0.46f ? 0.5f : 1.0f);
            // Gold trim along the outer edge of the faces.
            if (std::fabs(ln.y) > 0.7f && r > kRingRadius + 0.12f) s.albedo = rgb(200, 150, 60);
            break;
        }
        case kRingInner: {
            const float a = std::atan2(p.z, p.x);
            // A whole number of waves round the ring, so the pulse has no jump where atan2 wraps
            // from pi to -pi.
            const float pulse = 0.6f + 0.4f * std::sin(a * 24);
            s.albedo = rgb(30, 10, 10);
            s.emission = rgb(255, 60, 40) * (1.6f * pulse * (1 - smoothstep(0.05f, 0.1f, std::fabs(p.y))));
            break;
        }
        case kSpindle: {
            // Gold bands centred on y = 0.1, 0.3 and so on, each 0.024 wide.
            const float band = std::fabs(fract(p.y * 5) - 0.5f);
            s.albedo = (band < 0.06f ? rgb(200, 150, 60) : rgb(50, 36, 40)) * grain;
            break;
        }
        case kCore:
            s.albedo = Vec3(0);
            s.emission = rgb(255, 230, 210) * 4.0f;
            break;
        case kPod:
            s.albedo = rgb(60, 40, 44) * grain;
            if (windows(p, ln, 0.035f, 0.8f, 9) > 0.4f) s.emission = rgb(255, 120, 80) * 1.2f;
            break;
        default: s.albedo = rgb(90, 80, 80) * grain;
        }
        return s;
    }

private:
    Mat3 turn_;
};

}  // namespace

ViewDrawing drawKzayalianShip() {
    Backdrop backdrop;
    backdrop.starSeed = 4007;
    backdrop.nebula = true;
    backdrop.cloud.seed = 157;
    backdrop.cloud.inner = rgb(255, 90, 60);
    backdrop.cloud.outer = rgb(90, 20, 50);
    backdrop.cloud.strength = 0.13f;
    backdrop.cloud.cx = 0.3f;
    backdrop.cloud.cy = 0.7f;
    backdrop.cloud.dust = 0.9f;
    Camera camera;
    camera.eye = {0.4f, 0.7f, 4.6f};
    camera.target = {0, 0, 0};
    camera.fovDegrees = 46;
    Lighting light =
        shipLighting(rgb(255, 240, 225) * 2.2f, rgb(200, 60, 60) * 0.4f, rgb(255, 90, 70) * 0.35f);
    return drawShipPicture(KzayalianShip(), camera, light, backdrop, 1.0f,
                           [&](Canvas& canvas, const Camera& framed) {
                               // The core sits at the origin, which turn_ leaves in place, so the
                               // glow needs no rotation.
                               addSceneGlow(canvas, framed, Vec3(0), 0.25f, rgb(255, 120, 90) * 0.6f, 1.4f);
                           });
}

}  // namespace art
