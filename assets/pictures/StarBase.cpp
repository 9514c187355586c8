// A star base of the League: a tall spire with a broad habitat disc, docking arms with their
// landing lights, two wings of solar panels and a dish, over the night side of a world.
#include <cmath>

#include "Hull.h"
#include "Noise.h"
#include "Pictures.h"
#include "Planet.h"
#include "RayMarch.h"
#include "ViewScene.h"

namespace art {

namespace {

using sdf::Hit;
using sdf::V2;

// distance() tags each part with one of these ids and surface() switches on them; kBeacon has no
// case of its own and takes the default branch.
enum { kHull = 1, kDeck, kArm, kPort, kPanel, kDish, kLamp, kBeacon };

// Both overrides first turn their input into the station's own frame, where the spire runs along
// y, so shapes and markings are written upright and stay fixed to each other whatever the tilt.
class StarBase : public Model {
public:
    StarBase() {
        // Must enclose every part: the furthest are the boom's ends, about 2.05 from the origin,
        // so anything added beyond 2.4 needs a larger bound.
        boundRadius = 2.4f;
        // Products act right to left, so a world point is turned about y first, then z, then x.
        turn_ = rotateX(0.18f) * rotateZ(-0.1f) * rotateY(0.3f);
    }

    Hit distance(Vec3 world) const override {
        // A rotation keeps lengths, so distances measured in this frame hold in world space too.
        const Vec3 p = turn_ * world;
        Hit h;
        // Pairs of radius and height from the bottom tip to the top; the zero radius at both ends
        // closes the solid on its axis, and 1.18 at height 0 is the disc's rim.
        static const std::vector<V2> spire = {
            {0, -1.75f},    {0.04f, -1.3f},  {0.13f, -1.0f},  {0.3f, -0.78f},  {0.33f, -0.6f},
            {0.2f, -0.48f}, {0.19f, -0.22f}, {0.72f, -0.15f}, {1.12f, -0.07f}, {1.18f, 0.0f},
            {1.12f, 0.07f}, {0.72f, 0.15f},  {0.26f, 0.2f},   {0.24f, 0.5f},   {0.42f, 0.58f},
            {0.44f, 0.66f}, {0.3f, 0.74f},   {0.12f, 0.8f},   {0.045f, 1.2f},  {0, 1.6f}};
        float body = sdf::lathe(p, spire);
        // Grooves between the decks of the disc.
        body = std::max(body, -sdf::torus(p - Vec3(0, 0.1f, 0), 0.85f, 0.018f));
        body = std::max(body, -sdf::torus(p - Vec3(0, -0.1f, 0), 0.85f, 0.018f));
        sdf::join(h, body, kHull);
        // A second, narrower ring of decks below the disc.
        sdf::join(h, sdf::torus(p - Vec3(0, -0.62f, 0), 0.5f, 0.07f), kDeck);
        // Four docking arms, each ending in a port.
        const float r = sdf::length2(p.x, p.z);
        const float sector = kPi / 2;
        // Folds the circle into four quarter turns centred on the arms, so one arm modelled along
        // +x appears four times. At 100 degrees, a is 145, the floor takes off one sector of 90,
        // and local is 145 - 90 - 45 = 10 degrees.
        const float a = std::atan2(p.z, p.x) + sector / 2;
        const float local = a - sector * std::floor(a / sector) - sector / 2;
        const Vec3 f{r * std::cos(local), p.y, r * std::sin(local)};
        // The arm starts near radius 1.13, inside the rim at 1.18, and runs into the port, so no
        // gap shows at either end.
        sdf::join(h, sdf::roundBox(f - Vec3(1.45f, 0, 0), {0.32f, 0.035f, 0.05f}, 0.015f), kArm);
        sdf::join(h, sdf::roundBox(f - Vec3(1.83f, 0, 0), {0.08f, 0.1f, 0.13f}, 0.03f), kPort);
        sdf::join(h, sdf::sphere(f - Vec3(1.93f, 0.1f, 0), 0.025f), kLamp);
        // Solar wings on a boom through the lower bulb.
        sdf::join(h, sdf::capsule(p, {-1.9f, -0.7f, 0}, {1.9f, -0.7f, 0}, 0.025f), kArm);
        // The absolute value mirrors x, so a single box makes both wings, each from 0.85 to 1.85
        // out and level with the boom.
        const Vec3 w{std::fabs(p.x) - 1.35f, p.y + 0.7f, p.z};
        sdf::join(h, sdf::box(w, {0.5f, 0.012f, 0.3f}), kPanel);
        // The dish on the spire's shoulder.
        const Vec3 d = rotateZ(0.6f) * (p - Vec3(0.32f, 0.82f, 0));
        // A sphere less the same sphere raised by 0.04 leaves a shell 0.04 thick at the bottom,
        // thinning upwards; the cut at d.y = 0.12 keeps only the shallow cap.
        const float bowl =
            std::max(sdf::sphere(d - Vec3(0, 0.3f, 0), 0.3f), -sdf::sphere(d - Vec3(0, 0.34f, 0), 0.3f));
        sdf::join(h, std::max(bowl, d.y - 0.12f), kDish);
        sdf::join(h, sdf::sphere(p - Vec3(0, 1.62f, 0), 0.03f), kBeacon);
        sdf::join(h, sdf::sphere(p - Vec3(0, -1.77f, 0), 0.03f), kBeacon);
        return h;
    }

    Surface surface(int material, Vec3 world, Vec3 n) const override {
        const Vec3 p = turn_ * world;
        // The normal needs the same turn as the point, so that ln.y tells decks from walls in the
        // station's frame and not the world's.
        const Vec3 ln = turn_ * n;
        Surface s;
        s.metal = true;
        s.specular = 0.6f;
        s.shininess = 35;
        s.reflect = 0.3f;
        const float grime = 0.88f + 0.18f * fbm(p * 8.0f, 4, 88);
        switch (material) {
        case kHull:
        case kDeck: {
            const float r = sdf::length2(p.x, p.z), a = std::atan2(p.z, p.x) / (2 * kPi) + 0.5f;
            // Distances from the middle of a window cell, 14 rows to a unit of height and 64
            // columns to a turn; the limits below light the middle 36% of a row and 60% of a
            // column.
            const float rows = std::fabs(fract(p.y * 14) - 0.5f), cols = std::fabs(fract(a * 64) - 0.5f);
            const Plating pl = plating(p, ln, 0.2f, 0.04f);
            s.albedo = rgb(200, 205, 212) * grime * (0.92f + 0.1f * pl.variety) * (1 - 0.3f * pl.seam);
            // Bands of lit windows round the disc's rim and the decks of the spire.
            const bool rim = r > 1.0f && std::fabs(p.y) < 0.06f;
            // Only steep walls count, and the heights between -0.3 and 0.2 are left out because
            // the disc joins the spire there.
            const bool spireDeck = r < 0.5f && std::fabs(ln.y) < 0.5f && (p.y > 0.2f || p.y < -0.3f);
            // The hash takes whole cell numbers, so a window is lit or dark as one. Adding 50
            // keeps the row positive down to the lowest hull; otherwise the cast would round
            // towards zero and merge the two rows either side of height 0.
            if ((rim || spireDeck || material == kDeck) && rows < 0.18f && cols < 0.3f &&
                hash01(static_cast<int>(a * 64), static_cast<int>(p.y * 14 + 50), 7) > 0.25f)
                s.emission = rgb(255, 230, 180) * 1.4f;
            // A blue band of light round the disc's upper face.
            if (ln.y > 0.5f && std::fabs(r - 0.62f) < 0.018f) s.emission = rgb(90, 170, 255) * 2.0f;
            break;
        }
        case kArm: s.albedo = rgb(150, 155, 165) * grime; break;
        case kPort: {
            s.albedo = rgb(180, 185, 195) * grime;
            const float stripe = std::fabs(fract(p.y * 20) - 0.5f);
            if (std::fabs(ln.y) < 0.4f && stripe < 0.2f) s.emission = rgb(120, 190, 255) * 1.2f;
            break;
        }
        case kPanel: {
            const float u = fract(p.x * 10), v = fract(p.z * 10);
            const bool line = u < 0.08f || v < 0.08f;
            s.albedo = line ? rgb(180, 180, 190) : rgb(20, 40, 110);
            s.specular = 1.2f;
            s.shininess = 80;
            s.reflect = 0.8f;
            break;
        }
        case kDish: s.albedo = rgb(220, 220, 225); break;
        case kLamp:
            // With no diffuse colour, the lamp's own emission gives it its colour, on the lit and
            // the dark side alike.
            s.albedo = Vec3(0);
            s.emission = rgb(255, 240, 200) * 3.0f;
            break;
        default: s.albedo = Vec3(0); s.emission = rgb(255, 60, 50) * 3.0f;
        }
        return s;
    }

private:
    Mat3 turn_;
};

Ground homeWorld(Vec3 p) {
    Ground g;
    const float land = fbm(p * 2.0f, 6, 501);
    g.albedo = land > 0 ? rgb(70, 90, 60) : rgb(15, 35, 70);
    // Only the sea is glossy; land is wherever the noise is above zero.
    g.gloss = land > 0 ? 0 : 0.6f;
    // Cities on the dark side, strung along the coasts.
    const float coast = smoothstep(0.12f, 0.0f, std::fabs(land - 0.03f));
    // Nearness to the coast adds up to 0.4 to the noise: a value of 0.4 reaches 0.8 on the coast
    // and is fully lit, but stays below 0.55 inland and is dark. The last factor keeps lights off
    // the sea.
    const float city =
        smoothstep(0.55f, 0.8f, fbm(p * 14.0f, 4, 502) + coast * 0.4f) * (land > 0 ? 1.0f : 0.0f);
    g.night = rgb(255, 190, 110) * (city * 0.35f);
    g.cloud = 0.6f * smoothstep(0.2f, 0.7f, fbm(p * 3.5f, 5, 503));
    return g;
}

}  // namespace

// Paints from back to front on one canvas: stars, then the world, then the station, with the glow
// last so that it takes in all three.
ViewDrawing makeStarBase() {
    Backdrop backdrop;
    backdrop.starSeed = 7001;
    Canvas canvas = drawBackdrop(backdrop);
    PlanetStyle world;
    world.cx = 40, world.cy = 560, world.radius = 330;
    world.spin = rotateX(0.7f);
    // Set apart from the station's key light below; the two agree roughly in x and y, so move them
    // together.
    world.sun = {0.9f, 0.25f, -0.25f};
    world.sunColour = rgb(255, 245, 230) * 1.4f;
    world.ground = homeWorld;
    world.atmosphere = rgb(80, 150, 255) * 0.6f;
    world.atmosphereHeight = 0.025f;
    drawPlanet(canvas, world);
    Camera camera;
    camera.eye = {2.2f, 1.7f, 4.4f};
    camera.target = {0.05f, -0.05f, 0};
    camera.fovDegrees = 50;
    Lighting light;
    light.key = {Vec3(0.9f, 0.35f, 0.35f), rgb(255, 245, 230) * 2.2f};
    light.fill = {Vec3(-0.5f, -0.8f, 0.3f), rgb(60, 110, 200) * 0.35f};
    light.ambient = Vec3(0.015f);
    light.rim = rgb(120, 170, 255) * 0.3f;
    light.skyUp = rgb(30, 40, 70) * 0.6f;
    light.skyDown = rgb(40, 70, 120) * 0.5f;
    renderModel(canvas, StarBase(), camera, light, 3);
    return finishViewPicture(canvas, 1.0f, 0.6f);
}

}  // namespace art
