/*
 * Draws a Model by marching camera rays through its distance function. renderModel sends a grid of
 * rays through each pixel and averages their colours, with the canvas's old colour standing in for
 * rays that miss. trace marches only inside the model's bounding sphere; at a hit it asks the
 * model for its surface there and lights it, marching again for the shadow. Rows run in parallel
 * on one shared model, so distance and surface must be free of unguarded shared state.
 */
#include "RayMarch.h"

#include <cmath>
#include <vector>

#include "ViewScene.h"

namespace art {

namespace {

struct Frame {
    Vec3 eye, forward, right, up;
    float scale;  // tan of half the vertical field of view
};

// right and up come out perpendicular to the view even when c.up leans, but c.up must not be
// parallel to the view, or the cross product is zero. A 40 degree field gives scale tan 20 =
// 0.364.
Frame frameOf(const Camera& c) {
    Frame f;
    f.eye = c.eye;
    f.forward = normalize(c.target - c.eye);
    f.right = normalize(cross(f.forward, c.up));
    f.up = cross(f.right, f.forward);
    f.scale = std::tan(c.fovDegrees * kPi / 360);
    return f;
}

Vec3 normalAt(const Model& m, Vec3 p, float e) {
    // Four samples on a tetrahedron instead of six on the axes.
    const Vec3 k0{1, -1, -1}, k1{-1, -1, 1}, k2{-1, 1, -1}, k3{1, 1, 1};
    // The four directions add up to zero, so the distance common to all samples cancels and only
    // the slope remains.
    return normalize(k0 * m.distance(p + k0 * e).d + k1 * m.distance(p + k1 * e).d +
                     k2 * m.distance(p + k2 * e).d + k3 * m.distance(p + k3 * e).d);
}

float softShadow(const Model& m, Vec3 p, Vec3 towards, float reach) {
    float light = 1, t = 0.02f;
    for (int i = 0; i < 56 && t < reach; ++i) {
        const float h = m.distance(p + towards * t).d;
        if (h < 0.0005f) return 0;
        // The narrowest miss sets the penumbra: passing 0.05 from the model at t = 1 leaves 10 *
        // 0.05 / 1 = half the light.
        light = std::min(light, 10 * h / t);
        t += std::clamp(h, 0.01f, 0.25f);
    }
    return clamp01(light);
}

float occlusion(const Model& m, Vec3 p, Vec3 n) {
    float shade = 0, weight = 1;
    for (int i = 1; i <= 5; ++i) {
        const float h = 0.03f * i * i;
        // Over open ground the distance at height h is h itself and adds nothing; nearby parts
        // make it smaller. The heights run 0.03, 0.12, 0.27, 0.48, 0.75, farther ones counting
        // less.
        shade += (h - m.distance(p + n * h).d) * weight;
        weight *= 0.6f;
    }
    return clamp01(1 - 2.2f * shade);
}

// Entry and exit of a ray through the bounding sphere; false when it misses.
bool throughBound(const Model& m, Vec3 origin, Vec3 dir, float& t0, float& t1) {
    const Vec3 oc = origin - m.boundCentre;
    const float b = dot(oc, dir), c = dot(oc, oc) - m.boundRadius * m.boundRadius;
    // The quadratic's leading coefficient is taken as 1, so dir must have unit length.
    const float disc = b * b - c;
    if (disc <= 0) return false;
    const float s = std::sqrt(disc);
    t0 = std::max(0.0f, -b - s);
    t1 = -b + s;
    return t1 > 0;
}

bool trace(const Model& m, Vec3 origin, Vec3 dir, Vec3& colour, const Lighting& light) {
    float t, tEnd;
    if (!throughBound(m, origin, dir, t, tEnd)) return false;
    for (int i = 0; i < 220 && t < tEnd; ++i) {
        const Vec3 p = origin + dir * t;
        const sdf::Hit h = m.distance(p);
        // The tolerance grows with distance, as the width of a pixel does: 0.003 at t = 5.
        const float eps = 0.0006f * t;
        if (h.d < eps) {
            const Vec3 geometric = normalAt(m, p, std::max(eps, 0.0004f));
            const Surface s = m.surface(h.material, p, geometric);
            const Vec3 n = normalize(geometric + s.bump);
            const Vec3 view = -dir;
            const float ao = occlusion(m, p, geometric);
            const float facing = dot(n, light.key.towards);
            const float keyDiffuse = std::max(0.0f, (facing + s.wrap) / (1 + s.wrap));
            float shadow = 1;
            // Past this angle keyDiffuse is already 0, and the highlight needs facing above 0, so
            // the shadow march would change nothing.
            if (light.shadows && facing > -s.wrap)
                shadow = softShadow(m, p + geometric * 0.004f, light.key.towards, m.boundRadius * 2);
            const Vec3 halfway = normalize(light.key.towards + view);
            const float highlight = std::pow(std::max(0.0f, dot(n, halfway)), s.shininess) * s.specular *
                                    shadow * (facing > 0 ? 1.0f : 0.0f);
            const Vec3 specColour = s.metal ? s.albedo * 2.0f + Vec3(0.1f) : Vec3(1.0f);
            const float fill = std::max(0.0f, dot(n, light.fill.towards));
            const float grazing = 1 - std::max(0.0f, dot(n, view));
            const float rim = grazing * grazing * grazing;
            colour = s.albedo * (light.key.colour * (keyDiffuse * shadow) + light.fill.colour * fill * ao +
                                 light.ambient * ((0.6f + 0.4f * n.y) * ao)) +
                     light.key.colour * specColour * highlight + light.rim * (rim * ao) + s.emission;
            if (s.reflect > 0) {
                const Vec3 r = reflect(dir, n);
                const Vec3 sky = mix(light.skyDown, light.skyUp, smoothstep(-0.3f, 0.8f, r.y));
                const float fresnel = 0.3f + 0.7f * grazing * grazing;
                colour +=
                    sky * (s.reflect * fresnel * ao) * (s.metal ? s.albedo * 2.0f + Vec3(0.2f) : Vec3(1.0f));
            }
            if (t > light.fogStart)
                colour = mix(light.fogColour, colour, std::exp(-(t - light.fogStart) * light.fogDensity));
            return true;
        }
        // Steps stop short of the full distance because shapes such as sdf::ellipsoid only
        // estimate it, and overshooting could skip a thin part.
        t += h.d * 0.8f;
    }
    return false;
}

}  // namespace

// The inverse of the ray set-up in renderModel: a point on the view axis lands at width / 2,
// height / 2. Only points in front of the eye have a positive depth.
Projected project(const Camera& camera, int width, int height, Vec3 point) {
    const Frame f = frameOf(camera);
    const Vec3 d = point - f.eye;
    const float depth = dot(d, f.forward);
    const float aspect = static_cast<float>(width) / height;
    const float sx = dot(d, f.right) / (depth * f.scale * aspect), sy = dot(d, f.up) / (depth * f.scale);
    return {(sx * 0.5f + 0.5f) * width, (0.5f - sy * 0.5f) * height, depth};
}

void renderModel(Canvas& canvas, const Model& model, const Camera& camera, const Lighting& lighting,
                 int samples, Box* covered) {
    const Frame f = frameOf(camera);
    const float aspect = static_cast<float>(canvas.width) / canvas.height;
    Lighting light = lighting;
    light.key.towards = normalize(light.key.towards);
    light.fill.towards = normalize(light.fill.towards);
    std::vector<Box> rowCovered(static_cast<size_t>(canvas.height));  // each row its own, for the threads
    parallelRows(canvas.height, [&](int y) {
        for (int x = 0; x < canvas.width; ++x) {
            Vec3 sum;
            // Read before the pixel is overwritten, so that partly covered pixels blend the
            // model's edge with the backdrop.
            const Vec3 behind = canvas.at(x, y);
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const float px = (x + (sx + 0.5f) / samples) / canvas.width * 2 - 1;
                    const float py = 1 - (y + (sy + 0.5f) / samples) / canvas.height * 2;
                    const Vec3 dir =
                        normalize(f.forward + f.right * (px * f.scale * aspect) + f.up * (py * f.scale));
                    Vec3 c;
                    if (trace(model, f.eye, dir, c, light)) {
                        sum += c;
                        rowCovered[static_cast<size_t>(y)].include(x, y);
                    } else {
                        sum += behind;
                    }
                }
            canvas.at(x, y) = sum / static_cast<float>(samples * samples);
        }
    });
    if (covered)
        for (const Box& row : rowCovered) covered->include(row);
}

}  // namespace art
