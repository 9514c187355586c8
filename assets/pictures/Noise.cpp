/*
 * Hashes a pseudo-random unit gradient for each lattice point and blends the eight round a sample
 * into smooth noise, which the fractal sums then layer octave by octave. Gradients pass through a
 * cache of which each thread has its own, so no lock is needed and a value depends on position and
 * seed alone, not on call order. The cellular distance skips the gradients and hashes its points
 * directly.
 */
#include "Noise.h"

#include <cmath>

#include "Random.h"

namespace art {

namespace {

Vec3 gradient(int x, int y, int z, uint32_t seed) {
    // A direction on the unit sphere, from two hashes.
    const float u = hash01(x, y, z, seed) * 2 - 1;
    const float a = hash01(x, y, z, seed ^ 0x5bd1e995u) * 2 * kPi;
    const float s = std::sqrt(1 - u * u);
    return {s * std::cos(a), s * std::sin(a), u};
}

// Runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring cells join without
// a crease.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// The gradients at the eight corners of one lattice cell.
struct Cell {
    int x = 0, y = 0, z = 0;
    uint32_t seed = 0;
    // A fresh slot's zeros would otherwise pass for cell (0, 0, 0) with seed 0 and yield zero
    // gradients.
    bool filled = false;
    Vec3 corner[8];
};

// Neighbouring samples (a ray's steps, the next pixel, the normal's four probes) mostly fall in
// a cell met just before, and a gradient costs a sine, a cosine and a root: each thread keeps
// the cells it met last, one slot per hash of the cell.
class CellCache {
public:
    // The reference holds only until another cell lands in the same slot.
    const Cell& at(int x, int y, int z, uint32_t seed) {
        // Unsigned arithmetic wraps, so negative coordinates are fine; the top 10 bits give slots
        // 0..1023.
        const uint32_t slot = (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                               static_cast<uint32_t>(z) * 83492791u ^ seed * 2654435761u) >>
                              (32 - kSlotBits);
        Cell& cell = cells_[slot];
        if (!cell.filled || cell.x != x || cell.y != y || cell.z != z || cell.seed != seed) {
            cell.x = x, cell.y = y, cell.z = z, cell.seed = seed, cell.filled = true;
            // Bits 0, 1 and 2 of i step x, y and z: corner 5 is (x+1, y, z+1). noise() relies on
            // this order.
            for (int i = 0; i < 8; ++i)
                cell.corner[i] = gradient(x + (i & 1), y + ((i >> 1) & 1), z + ((i >> 2) & 1), seed);
        }
        return cell;
    }

private:
    static constexpr int kSlotBits = 10;
    Cell cells_[1 << kSlotBits];
};

}  // namespace

float noise(Vec3 p, uint32_t seed) {
    // Floor, not a plain cast: -0.3 belongs to cell -1 at fraction 0.7.
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    const Vec3 f{p.x - fx, p.y - fy, p.z - fz};
    thread_local CellCache cache;
    const Cell& cell = cache.at(ix, iy, iz, seed);
    float corner[8];
    for (int i = 0; i < 8; ++i) {
        const int dx = i & 1, dy = (i >> 1) & 1, dz = (i >> 2) & 1;
        corner[i] = dot(cell.corner[i],
                        f - Vec3(static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz)));
    }
    const float u = fade(f.x), v = fade(f.y), w = fade(f.z);
    const float x00 = mix(corner[0], corner[1], u), x10 = mix(corner[2], corner[3], u);
    const float x01 = mix(corner[4], corner[5], u), x11 = mix(corner[6], corner[7], u);
    return mix(mix(x00, x10, v), mix(x01, x11, v), w) * 1.6f;
}

float fbm(Vec3 p, int octaves, uint32_t seed, float gain) {
    float sum = 0, amplitude = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * noise(p, seed + static_cast<uint32_t>(i) * 101u);
        norm += amplitude;
        amplitude *= gain;
        // Turn each octave a little so the lattice never lines up.
        p = Vec3(p.x * 1.6f + p.z * 1.2f, p.y * 2.0f, p.z * 1.6f - p.x * 1.2f) + Vec3(5.2f, 1.3f, 7.7f);
    }
    // Needs at least one octave, or this is 0/0.
    return sum / norm;
}

float ridged(Vec3 p, int octaves, uint32_t seed) {
    float sum = 0, amplitude = 1, norm = 0, weight = 1;
    for (int i = 0; i < octaves; ++i) {
        float n = 1 - std::fabs(noise(p, seed + static_cast<uint32_t>(i) * 131u));
        // Squaring sharpens the crest, and the last octave's weight confines detail to crests:
        // noise 0.2 gives 0.64 and weight 0.96, noise 0.6 only 0.16 and 0.24.
        n *= n * weight;
        weight = clamp01(n * 1.5f);
        sum += amplitude * n;
        norm += amplitude;
        amplitude *= 0.5f;
        // As 1.6² + 1.2² = 2², this turns x and z while doubling all three axes.
        p = Vec3(p.x * 1.6f + p.z * 1.2f, p.y * 2.0f, p.z * 1.6f - p.x * 1.2f) + Vec3(3.1f, 8.4f, 2.9f);
    }
    return sum / norm;
}

CellHit cells(Vec3 p, uint32_t seed) {
    const int ix = static_cast<int>(std::floor(p.x)), iy = static_cast<int>(std::floor(p.y)),
              iz = static_cast<int>(std::floor(p.z));
    CellHit hit{1e9f, 1e9f, 0};
    // A jittered point next door can be nearer than this cell's own.
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int cx = ix + dx, cy = iy + dy, cz = iz + dz;
                const Vec3 point{cx + hash01(cx, cy, cz, seed), cy + hash01(cx, cy, cz, seed + 1),
                                 cz + hash01(cx, cy, cz, seed + 2)};
                const float d = length(p - point);
                if (d < hit.distance) {
                    // The old nearest must move down before it is overwritten.
                    hit.second = hit.distance;
                    hit.distance = d;
                    hit.id = hash01(cx, cy, cz, seed + 3);
                } else if (d < hit.second) {
                    hit.second = d;
                }
            }
    return hit;
}

}  // namespace art
