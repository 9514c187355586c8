/*
 * Flattens a surface point onto the two axes across its normal's main axis, scales them into a
 * grid, and works out plates or windows from the cell number and the position inside the cell. The
 * axis joins each hash, so faces turned along different axes draw their own values. Opposite faces
 * share an axis and so line up.
 */
#include "Hull.h"

#include <cmath>

#include "Random.h"

namespace art {

namespace {

// The two coordinates of p that lie across the normal's main axis.
void across(Vec3 p, Vec3 n, float& u, float& v, int& axis) {
    const Vec3 a = abs(n);
    if (a.x >= a.y && a.x >= a.z) u = p.z, v = p.y, axis = 0;
    else if (a.y >= a.z) u = p.x, v = p.z, axis = 1;
    else u = p.x, v = p.y, axis = 2;
}

}  // namespace

Plating plating(Vec3 p, Vec3 n, float size, float seamWidth) {
    float u, v;
    int axis;
    across(p, n, u, v, axis);
    u /= size;
    v /= size * 0.6f;
    // Every other row of plates is shifted by half, like brickwork.
    const float row = std::floor(v);
    u += 0.5f * (static_cast<int>(row) & 1);
    const float fu = fract(u), fv = fract(v);
    // Rows are 0.6 of size high, so the distance in v is scaled back to keep seams equally wide
    // both ways.
    const float edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv) * 0.6f);
    Plating out;
    out.seam = 1 - smoothstep(seamWidth * 0.5f, seamWidth, edge);
    out.variety = hash01(static_cast<int>(std::floor(u)), static_cast<int>(row), axis, 77) * 2 - 1;
    return out;
}

float windows(Vec3 p, Vec3 n, float size, float fill, unsigned seed) {
    float u, v;
    int axis;
    across(p, n, u, v, axis);
    u /= size;
    v /= size * 1.4f;
    const int cu = static_cast<int>(std::floor(u)), cv = static_cast<int>(std::floor(v));
    if (hash01(cu, cv, axis, seed) > fill) return 0;
    const float fu = fract(u), fv = fract(v);
    return smoothstep(0.22f, 0.3f, fu) * (1 - smoothstep(0.7f, 0.78f, fu)) * smoothstep(0.3f, 0.38f, fv) *
           (1 - smoothstep(0.62f, 0.7f, fv));
}

}  // namespace art
