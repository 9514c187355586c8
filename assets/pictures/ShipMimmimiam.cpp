// Race 6, the Mimmimiam: a round, cheerful cluster of pods, a banded orange globe with smaller
// globes on tubes round it, portholes lit and whiskers of antennae.
#include <cmath>

#include "ShipKit.h"

namespace art {

namespace {

using sdf::Hit;

enum { kGlobe = 1, kPod, kTube, kBand, kAntenna, kBeacon };

// The tables of positions, sizes and colours must grow with this: a size left out would silently
// become 0.
constexpr int kPods = 6;

class MimmimiamShip : public Model {
public:
    MimmimiamShip() {
        // Must enclose every part, since rays are marched only inside this sphere. The longer
        // antenna reaches farthest, about 1.59 plus its 0.045 lamp.
        boundRadius = 2.0f;
        turn_ = rotateZ(-0.25f) * rotateY(0.3f);
        const Vec3 pods[kPods] = {{1.05f, 0.25f, 0.2f}, {-1.0f, 0.15f, 0.35f},  {0.2f, 0.95f, -0.2f},
                                  {0.35f, -0.9f, 0.3f}, {-0.55f, -0.6f, -0.6f}, {0.6f, 0.35f, -0.9f}};
        const float sizes[kPods] = {0.36f, 0.32f, 0.28f, 0.3f, 0.24f, 0.26f};
        for (int i = 0; i < kPods; ++i) pod_[i] = pods[i], podSize_[i] = sizes[i];
    }

    Hit distance(Vec3 world) const override {
        const Vec3 p = turn_ * world;
        Hit h;
        sdf::join(h, sdf::sphere(p, 0.62f), kGlobe);
        sdf::join(h, sdf::torus(p, 0.66f, 0.05f), kBand);
        for (int i = 0; i < kPods; ++i) {
            sdf::join(h, sdf::sphere(p - pod_[i], podSize_[i]), kPod);
            // From inside the globe to the pod's near surface. The first pod is 1.10 out with
            // radius 0.36, so its tube runs from 0.44, within the globe's 0.62, to 0.74, where the
            // rounded cap sinks into the pod.
            sdf::join(h,
                      sdf::capsule(p, pod_[i] * 0.4f, pod_[i] * (1 - podSize_[i] / length(pod_[i])), 0.06f),
                      kTube);
            // A collar where the tube meets the pod.
            const Vec3 d = normalize(pod_[i]);
            // Starts just under the pod's surface and runs 0.04 towards the globe, so the collar
            // straddles the joint; at radius 0.09 it stands proud of the 0.06 tube.
            const Vec3 at = pod_[i] - d * (podSize_[i] * 0.95f);
            sdf::join(h, sdf::capsule(p, at, at - d * 0.04f, 0.09f), kBand);
        }
        // Antennae with lamps at their tips.
        const Vec3 tips[] = {{0.2f, 1.55f, 0.3f}, {-0.45f, 1.45f, -0.1f}};
        for (const Vec3& tip : tips) {
            sdf::join(h, sdf::capsule(p, tip * 0.35f, tip, 0.014f), kAntenna);
            sdf::join(h, sdf::sphere(p - tip, 0.045f), kBeacon);
        }
        return h;
    }

    Surface surface(int material, Vec3 world, Vec3) const override {
        const Vec3 p = turn_ * world;
        Surface s;
        s.specular = 0.9f;
        s.shininess = 50;
        s.reflect = 0.35f;
        switch (material) {
        case kGlobe:
        case kPod: {
            // Latitude bands and round portholes on a grid of latitude and longitude.
            const Vec3 c = material == kGlobe ? Vec3(0) : pod_[nearestPod(p)];
            const Vec3 d = normalize(p - c);
            // The clamp guards asin against a component that rounding has pushed just past 1,
            // which would give NaN.
            const float lat = std::asin(std::clamp(d.y, -1.0f, 1.0f)), lon = std::atan2(d.z, d.x);
            const float stripes = std::fabs(std::sin(lat * (material == kGlobe ? 7.0f : 4.0f)));
            // The globe orange; each pod its own colour, cream, lime, rose or gold.
            static const Vec3 podColours[kPods] = {rgb(250, 225, 160), rgb(170, 230, 90),
                                                   rgb(255, 150, 140), rgb(255, 200, 70),
                                                   rgb(150, 220, 230), rgb(250, 225, 160)};
            const Vec3 pod = podColours[material == kGlobe ? 0 : nearestPod(p)];
            Vec3 base = material == kGlobe
                            ? mix(rgb(255, 130, 30), rgb(255, 200, 90), smoothstep(0.6f, 0.9f, stripes))
                            : mix(pod, pod * 0.7f, smoothstep(0.5f, 0.9f, stripes));
            s.albedo = base * (0.9f + 0.1f * fbm(p * 6.0f, 3, 4));
            const float rows = material == kGlobe ? 7.0f : 4.0f, cols = material == kGlobe ? 18.0f : 9.0f;
            // Each cell has a porthole at its middle. The rows are pi / 7 apart on the globe and
            // pi / 4 on the pods, exactly where stripes falls to 0, so portholes lie between the
            // pale or shaded bands. cos(lat) below allows for cells narrowing towards the poles.
            const float u = fract(lon / (2 * kPi) * cols), v = fract(lat / kPi * rows + 0.5f);
            const float du = (u - 0.5f) * std::cos(lat) * 1.6f, dv = v - 0.5f;
            const float hole = std::sqrt(du * du + dv * dv);
            // A hash of the cell instead of a random draw, so that all rays agree on which
            // portholes are lit, about 65% of them. Adding 40 keeps the column positive, since lon
            // gives at most 9 either way, and the cast then rounds down.
            const bool lit = hash01(static_cast<int>(lon / (2 * kPi) * cols + 40),
                                    static_cast<int>(lat / kPi * rows + 10), material) > 0.35f;
            // The stripes test also trims each hole at top and bottom: 0.45 is reached 0.149 of a
            // cell from the middle, before the 0.22 radius.
            if (stripes < 0.45f && hole < 0.22f) {
                s.albedo = rgb(40, 30, 20);
                // Falls from 1.4 at the middle to 0.7 at the rim.
                if (lit) s.emission = rgb(255, 245, 200) * (1.4f * (1 - hole / 0.22f * 0.5f));
            }
            break;
        }
        case kTube:
            s.albedo = rgb(200, 190, 170);
            s.metal = true;
            break;
        case kBand:
            s.albedo = rgb(120, 70, 40);
            s.metal = true;
            break;
        case kAntenna: s.albedo = rgb(180, 180, 180); break;
        default: s.albedo = Vec3(0); s.emission = rgb(255, 80, 60) * 3.0f;
        }
        return s;
    }

private:
    // Measures to the pods' surfaces, not their centres, because the radii differ. For a point
    // that distance assigned to kPod, the pod it lies on gives about 0. A tie goes to the lower
    // index.
    int nearestPod(Vec3 p) const {
        int best = 0;
        float bestD = 1e9f;
        for (int i = 0; i < kPods; ++i) {
            const float d = length(p - pod_[i]) - podSize_[i];
            if (d < bestD) bestD = d, best = i;
        }
        return best;
    }

    Mat3 turn_;
    Vec3 pod_[kPods];
    float podSize_[kPods];
};

}  // namespace

ViewDrawing drawMimmimiamShip() {
    Backdrop backdrop;
    backdrop.starSeed = 4006;
    backdrop.nebula = true;
    backdrop.cloud.seed = 136;
    backdrop.cloud.inner = rgb(80, 220, 255);
    backdrop.cloud.outer = rgb(30, 120, 110);
    backdrop.cloud.strength = 0.09f;
    backdrop.cloud.cx = 0.85f;
    backdrop.cloud.cy = 0.85f;
    Camera camera;
    camera.eye = {0.8f, 0.6f, 4.8f};
    // Aimed a little above the globe's centre: before the turn, the ship reaches about 1.6 up to
    // its antenna lamp but only 1.2 down.
    camera.target = {0, 0.1f, 0};
    camera.fovDegrees = 44;
    Lighting light =
        shipLighting(rgb(255, 245, 230) * 2.1f, rgb(60, 140, 200) * 0.45f, rgb(100, 200, 255) * 0.3f);
    // No decorate callback is passed: the lamps and portholes get their light from the emission
    // set in surface.
    return drawShipPicture(MimmimiamShip(), camera, light, backdrop);
}

}  // namespace art
