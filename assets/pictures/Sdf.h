#pragma once
// Signed distance shapes: each gives the distance from p to its surface, negative inside.
// Models of ships and stations are built from these, joined, cut and bent.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "Vec.h"

namespace art::sdf {

struct V2 {
    float x, y;
};

inline float length2(float x, float y) { return std::sqrt(x * x + y * y); }

inline float sphere(Vec3 p, float r) { return length(p) - r; }

inline float box(Vec3 p, Vec3 half) {
    const Vec3 q = abs(p) - half;
    return length(max(q, 0.0f)) + std::min(maxOf(q), 0.0f);
}

inline float roundBox(Vec3 p, Vec3 half, float r) { return box(p, half - Vec3(r)) - r; }

// Capsule round the segment a-b.
inline float capsule(Vec3 p, Vec3 a, Vec3 b, float r) {
    const Vec3 pa = p - a, ba = b - a;
    const float h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h) - r;
}

// Ring in the xz plane: major radius R, tube radius r.
inline float torus(Vec3 p, float R, float r) { return length2(length2(p.x, p.z) - R, p.y) - r; }

// Upright cylinder: radius r, from -h to h in y.
inline float cylinder(Vec3 p, float r, float h) {
    const float dx = length2(p.x, p.z) - r, dy = std::fabs(p.y) - h;
    return std::min(std::max(dx, dy), 0.0f) + length2(std::max(dx, 0.0f), std::max(dy, 0.0f));
}

// Not exact away from the surface, but close enough to march by.
inline float ellipsoid(Vec3 p, Vec3 r) {
    const float k0 = length(p / r), k1 = length(p / (r * r));
    return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(r.x, std::min(r.y, r.z));
}

// Signed distance to a closed polygon in the plane, negative inside.
inline float polygon(V2 p, const std::vector<V2>& v) {
    float d2 = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = p.x - v[i].x, wy = p.y - v[i].y;
        const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        const float bx = wx - ex * t, by = wy - ey * t;
        d2 = std::min(d2, bx * bx + by * by);
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -std::sqrt(d2) : std::sqrt(d2);
}

// A 2D outline in x and y, given thickness from -half to half in z.
inline float extrude(Vec3 p, const std::vector<V2>& outline, float half) {
    const float d = polygon({p.x, p.y}, outline), w = std::fabs(p.z) - half;
    return std::min(std::max(d, w), 0.0f) + length2(std::max(d, 0.0f), std::max(w, 0.0f));
}

// A profile (radius, height) turned round the y axis, like wood on a lathe. The profile should
// start and end on the axis.
inline float lathe(Vec3 p, const std::vector<V2>& profile) {
    return polygon({length2(p.x, p.z), p.y}, profile);
}

// Joins that round the seam over a width k.
inline float smoothUnion(float a, float b, float k) {
    const float h = clamp01(0.5f + 0.5f * (b - a) / k);
    return mix(b, a, h) - k * h * (1 - h);
}
inline float smoothCut(float a, float cutter, float k) { return -smoothUnion(-a, cutter, k); }

// Repeats space every `period` along one coordinate, at most `count` cells either side of 0.
inline float repeat(float v, float period, float count) {
    return v - period * std::clamp(std::round(v / period), -count, count);
}

// A distance with the material it belongs to.
struct Hit {
    float d = 1e9f;
    int material = 0;
};
inline Hit closer(Hit a, Hit b) { return a.d < b.d ? a : b; }
inline void join(Hit& into, float d, int material) {
    if (d < into.d) into = {d, material};
}

}  // namespace art::sdf
