// Race 1, the Turiclians: a bronze disc with a domed bridge, two forward prongs and a ring of
// teal lamps round its rim.
#include <cmath>

#include "ShipKit.h"

namespace art {

namespace {

using sdf::Hit;
using sdf::V2;

// Material ids that tie distance() to surface(): each part is joined with one of these, and the
// same id later picks its shading. kProng has no case of its own and takes the default, which
// therefore also covers the six spines.
enum { kDisc = 1, kUnderside, kDome, kLamp, kProng };

class TuriclianShip : public Model {
public:
    TuriclianShip() {
        boundRadius = 2.1f;
        // Both distance() and surface() apply this turn to the incoming point, so shape and
        // painted detail share one ship space. Changing it in only one of them would make the
        // pattern slide over the hull.
        turn_ = rotateX(-0.12f) * rotateZ(0.2f) * rotateY(-0.35f);
    }

    Hit distance(Vec3 world) const override {
        const Vec3 p = turn_ * world;
        Hit h;
        // Outline in (radius, height) pairs, from the bottom centre out to the rim at 1.38 and
        // back to the top centre. Both ends lie on the axis, which closes the solid.
        static const std::vector<V2> disc = {{0, -0.2f},     {0.5f, -0.17f}, {1.1f, -0.08f}, {1.36f, -0.025f},
                                             {1.38f, 0.0f},  {1.36f, 0.03f}, {1.1f, 0.09f},  {0.8f, 0.13f},
                                             {0.78f, 0.16f}, {0.55f, 0.18f}, {0, 0.2f}};
        float body = sdf::lathe(p, disc);
        // A groove round the upper deck.
        body = std::max(body, -sdf::torus(p - Vec3(0, 0.135f, 0), 1.0f, 0.02f));
        sdf::join(h, body, kDisc);
        // Six raised spines from the bridge to the rim.
        const float r = sdf::length2(p.x, p.z);
        // Folds the full circle into one sector of 60 degrees, about 1.047 rad. For a point at
        // angle 1.0, a is 1.784, floor gives sector 1, and local is 1.784 - 1.047 - 0.524 = 0.213,
        // its angle from the nearest spine.
        const float sector = 2 * kPi / 6;
        const float a = std::atan2(p.z, p.x) + sector / 2 + 0.26f;
        const float local = a - sector * std::floor(a / sector) - sector / 2;
        // Radius and height survive the fold, so the single capsule below, laid along +x, appears
        // six times.
        const Vec3 f{r * std::cos(local), p.y, r * std::sin(local)};
        sdf::join(h, sdf::capsule(f, {0.5f, 0.2f, 0}, {1.22f, 0.075f, 0}, 0.028f), kProng);
        sdf::join(h, sdf::ellipsoid(p - Vec3(0, 0.17f, 0.05f), {0.42f, 0.26f, 0.42f}), kDome);
        sdf::join(h, sdf::cylinder(p - Vec3(0, -0.22f, 0), 0.45f, 0.06f) - 0.02f, kUnderside);
        sdf::join(h, sdf::torus(p - Vec3(0, -0.3f, 0), 0.32f, 0.035f), kLamp);
        // The prongs reach forward from the rim.
        const Vec3 q{std::fabs(p.x), p.y, p.z};
        // q mirrors x, so one prong modelled at positive x serves both sides. The smooth union
        // blends its root block into the shaft instead of leaving a hard crease.
        const float prong =
            sdf::smoothUnion(sdf::capsule(q, {0.42f, 0, 0.95f}, {0.3f, 0.01f, 1.8f}, 0.065f),
                             sdf::roundBox(q - Vec3(0.44f, 0, 1.05f), {0.13f, 0.055f, 0.25f}, 0.03f), 0.08f);
        sdf::join(h, prong, kProng);
        sdf::join(h, sdf::sphere(q - Vec3(0.3f, 0.01f, 1.82f), 0.05f), kLamp);
        return h;
    }

    Surface surface(int material, Vec3 world, Vec3 n) const override {
        const Vec3 p = turn_ * world;
        Surface s;
        s.metal = true;
        s.reflect = 0.5f;
        const float wear = 0.85f + 0.25f * fbm(p * 9.0f, 4, 5);
        switch (material) {
        case kDisc: {
            const float r = sdf::length2(p.x, p.z), a = std::atan2(p.z, p.x) / (2 * kPi) + 0.5f;
            // Rings are 0.2 wide: r = 0.9 gives 4.5, so ring 4 at its middle. Odd rings are
            // shifted by half a plate, which staggers the joints like brickwork.
            const int ringIndex = static_cast<int>(r * 5);
            const float ring = fract(r * 5), sector = fract(a * 32 + (ringIndex & 1) * 0.5f);
            // Measures how near the point is to the closest plate edge in either direction: 1 on
            // the edge, 0 once past the narrow margin.
            const float seam = std::max(1 - smoothstep(0.0f, 0.05f, std::min(ring, 1 - ring)),
                                        1 - smoothstep(0.0f, 0.03f, std::min(sector, 1 - sector)));
            // The plate number must use the same half-plate shift as sector above, or the tone
            // would change in the middle of a plate instead of at its seam.
            const float plate = hash01(ringIndex, static_cast<int>(a * 32 + (ringIndex & 1) * 0.5f), 1);
            s.albedo = rgb(176, 124, 62) * wear * (0.85f + 0.3f * plate) * (1 - 0.35f * seam);
            s.specular = 0.8f;
            s.shininess = 30;
            if (r > 1.3f) {
                // The rim lamps: a band of teal windows round the edge.
                const float lamp = fract(a * 64);
                // The rim is cut into 64 slots and the middle 40 percent of each is lit. The
                // height limit keeps the lamps on the thin edge.
                if (lamp > 0.3f && lamp < 0.7f && std::fabs(p.y) < 0.035f)
                    s.emission = rgb(90, 255, 225) * 1.6f;
            }
            // Small lit ports on the upper deck.
            if (p.y > 0 && r > 0.85f && r < 1.0f) {
                const float port = fract(a * 48);
                // Hashing the whole slot number gives one answer for the entire port, so a port is
                // either fully lit or fully dark.
                if (port > 0.4f && port < 0.6f && hash01(static_cast<int>(a * 48), 3) > 0.4f)
                    s.emission = rgb(255, 210, 140) * 1.2f;
            }
            break;
        }
        case kUnderside:
            s.albedo = rgb(80, 62, 44) * wear;
            s.specular = 0.4f;
            break;
        case kDome:
            s.albedo = rgb(10, 40, 50);
            s.specular = 1.6f;
            s.shininess = 120;
            s.metal = false;
            s.reflect = 1.0f;
            // The edges run from high to low, so the glow is full at y = 0.05 and below, half at
            // 0.175 and gone from 0.3 upwards.
            s.emission = rgb(30, 160, 150) * (0.35f * smoothstep(0.3f, 0.05f, p.y));
            break;
        case kLamp:
            s.albedo = Vec3(0);
            s.emission = rgb(255, 190, 100) * 2.2f;
            break;
        default: {
            // The normal is turned along with the point, since the plating is laid out in ship
            // space.
            const Plating pl = plating(p, turn_ * n, 0.14f);
            s.albedo = rgb(150, 104, 56) * wear * (0.9f + 0.15f * pl.variety) * (1 - 0.4f * pl.seam);
            s.specular = 0.7f;
        }
        }
        return s;
    }

private:
    Mat3 turn_;
};

}  // namespace

ViewDrawing drawTuriclianShip() {
    Backdrop backdrop;
    backdrop.starSeed = 4001;
    backdrop.nebula = true;
    backdrop.cloud.seed = 31;
    backdrop.cloud.inner = rgb(90, 200, 255);
    backdrop.cloud.outer = rgb(40, 60, 180);
    backdrop.cloud.strength = 0.09f;
    backdrop.cloud.cx = 0.15f;
    backdrop.cloud.cy = 0.85f;
    Camera camera;
    camera.eye = {0.4f, 1.9f, 5.4f};
    camera.target = {0, 0.05f, 0.15f};
    camera.fovDegrees = 36;
    // The colours go in the order key, fill, rim; the light directions stay as shipLighting() sets
    // them.
    Lighting light =
        shipLighting(rgb(255, 238, 210) * 2.4f, rgb(70, 110, 200) * 0.4f, rgb(80, 150, 255) * 0.3f);
    return drawShipPicture(TuriclianShip(), camera, light, backdrop);
}

}  // namespace art
