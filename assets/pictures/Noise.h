#pragma once
// Gradient noise on a lattice, and its fractal sums, for clouds, terrain and hull wear.
#include <cstdint>

#include "Vec.h"

namespace art {

// Smooth noise in about -1..1, zero at the lattice points.
float noise(Vec3 p, uint32_t seed = 0);
// Fractal sum of octaves, each twice the frequency and `gain` times the amplitude of the last;
// normalised to about -1..1.
float fbm(Vec3 p, int octaves, uint32_t seed = 0, float gain = 0.5f);
// Sharp crests where the noise crosses zero (mountain ridges, filaments), about 0..1.
float ridged(Vec3 p, int octaves, uint32_t seed = 0);
// Cellular distance to the nearest of jittered points, one per lattice cell (craters, cells).
struct CellHit {
    float distance;  // to the nearest point, in lattice units
    float second;    // to the second nearest
    float id;        // 0..1, per cell
};
CellHit cells(Vec3 p, uint32_t seed = 0);

}  // namespace art
