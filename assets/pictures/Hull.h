#pragma once
// Surface detail shared by the ships and stations: plates with seams, rows of lit windows and
// worn patches.
#include "Vec.h"

namespace art {

struct Plating {
    float seam;     // 1 on a seam between plates, 0 on a plate
    float variety;  // -1..1, the plate's own shade
};

// Plates of about `size` laid on the two axes across the surface's normal.
Plating plating(Vec3 p, Vec3 normal, float size, float seamWidth = 0.06f);

// 1 inside a lit window of a grid of `size`-spaced windows on the surface, 0 elsewhere;
// `fill` of the windows are lit.
float windows(Vec3 p, Vec3 normal, float size, float fill, unsigned seed);

}  // namespace art
