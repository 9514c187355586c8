#include "Planet.h"

#include <cmath>

namespace art {

namespace {

// Light and shade of the globe at one point of the view, in radii from its centre (y up).
// False where neither the globe, its air nor its rings are.
struct Sample {
    Vec3 colour;
    float cover = 0;  // how much of what lies behind is hidden
};

float ringShadowOn(const PlanetStyle& s, Vec3 point, Vec3 sun) {
    if (!s.rings) return 1;
    const float towards = dot(s.ringNormal, sun);
    if (std::fabs(towards) < 1e-4f) return 1;
    const float t = -dot(s.ringNormal, point) / towards;
    if (t <= 0) return 1;
    const float r = length(point + sun * t);
    if (r < s.ringInner || r > s.ringOuter) return 1;
    return 1 - 0.85f * s.ringLook(r).density;
}

Vec3 shadeGlobe(const PlanetStyle& s, Vec3 n, Vec3 sun) {
    const Ground g = s.ground(s.spin * n);
    const float light = dot(n, sun);
    const float day = smoothstep(-0.08f, 0.25f, light);
    const float shadow = ringShadowOn(s, n, sun);
    Vec3 surface = g.albedo * (std::max(0.0f, light) * 0.9f + 0.1f * day) * s.sunColour * shadow;
    if (g.gloss > 0) {
        const Vec3 halfway = normalize(sun + Vec3(0, 0, 1));
        surface +=
            s.sunColour * (g.gloss * std::pow(std::max(0.0f, dot(n, halfway)), 120.0f) * 0.45f * shadow);
    }
    surface = mix(surface, Vec3(0.9f) * s.sunColour * (std::max(0.0f, light) * shadow) * 0.8f, g.cloud);
    surface += g.night * (1 - day) * (1 - g.cloud);
    // The air seen through at a slant brightens the edge of the lit side.
    const float slant = 1 - n.z;
    surface += s.atmosphere * (std::pow(slant, 3.0f) * 1.4f * smoothstep(-0.3f, 0.4f, light));
    return surface;
}

Sample sampleAt(const PlanetStyle& s, float x, float y, Vec3 sun) {
    Sample out;
    const float r2 = x * x + y * y;
    float globeZ = -1e9f;
    if (r2 < 1) {
        const Vec3 n{x, y, std::sqrt(1 - r2)};
        globeZ = n.z;
        out.colour = shadeGlobe(s, n, sun);
        out.cover = 1;
    } else {
        // The air beyond the edge: a glow that thins with height, on the lit side.
        const float height = std::sqrt(r2) - 1;
        if (height < s.atmosphereHeight * 4) {
            const Vec3 edge = normalize(Vec3(x, y, 0));
            const float lit = smoothstep(-0.35f, 0.5f, dot(edge, sun));
            out.colour = s.atmosphere * (std::exp(-height / s.atmosphereHeight) * lit * 0.9f);
        }
    }
    if (s.rings) {
        const Vec3 nr = s.ringNormal;
        if (std::fabs(nr.z) > 1e-4f) {
            const float z = -(nr.x * x + nr.y * y) / nr.z;
            const Vec3 point{x, y, z};
            const float r = length(point);
            if (r > s.ringInner && r < s.ringOuter && z > globeZ) {
                const RingLook look = s.ringLook(r);
                // In the globe's shadow where the way to the sun passes through it.
                const float along = dot(point, sun);
                const bool shaded = along < 0 && length(point - sun * along) < 1;
                const float lit = shaded ? 0.05f : 0.9f;
                const Vec3 ring = look.colour * s.sunColour * lit;
                out.colour = mix(out.colour, ring, look.density);
                out.cover = out.cover + (1 - out.cover) * look.density;
            }
        }
    }
    return out;
}

}  // namespace

void drawPlanet(Canvas& canvas, const PlanetStyle& s) {
    const Vec3 sun = normalize(s.sun);
    const float reach = s.radius * (s.rings ? s.ringOuter + 0.05f : 1 + s.atmosphereHeight * 4);
    const int y0 = std::max(0, static_cast<int>(s.cy - reach)),
              y1 = std::min(canvas.height - 1, static_cast<int>(s.cy + reach));
    parallelRows(canvas.height, [&](int y) {
        if (y < y0 || y > y1) return;
        for (int x = 0; x < canvas.width; ++x) {
            if (std::fabs(x - s.cx) > reach) continue;
            Vec3 sum;
            constexpr int n = 3;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    const float px = (x + (sx + 0.5f) / n - s.cx) / s.radius;
                    const float py = (s.cy - y - (sy + 0.5f) / n) / s.radius;
                    const Sample sample = sampleAt(s, px, py, sun);
                    sum += canvas.at(x, y) * (1 - sample.cover) + sample.colour;
                }
            canvas.at(x, y) = sum / float(n * n);
        }
    });
}

Box planetBox(const PlanetStyle& s) {
    const float globe = s.radius * (1 + s.atmosphereHeight * 4);
    Box box = ellipseBox(s.cx, s.cy, globe, globe);
    if (s.rings) {
        // A circle seen along z spans r * sqrt(1 - n.x^2) across and r * sqrt(1 - n.y^2) down,
        // n being its plane's unit normal.
        const Vec3 n = normalize(s.ringNormal);
        const float r = s.radius * s.ringOuter;
        box.include(ellipseBox(s.cx, s.cy, r * std::sqrt(1 - n.x * n.x), r * std::sqrt(1 - n.y * n.y)));
    }
    return box;
}

}  // namespace art
