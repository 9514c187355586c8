#pragma once
// Backgrounds of space: stars and glowing gas.
#include <cstdint>

#include "Canvas.h"
#include "Random.h"

namespace art {

// A star's colour by its temperature class, 0 (red) to 1 (blue-white).
Vec3 starColour(float temperature);

// `count` stars, most faint, a few bright with a halo; `brightness` scales them all.
void drawStars(Canvas& canvas, Random& random, int count, float brightness = 1.0f);
// One star with sub-pixel position, a soft core and, when bright, a halo and spikes.
void drawStar(Canvas& canvas, float x, float y, float brightness, Vec3 colour);

struct NebulaStyle {
    uint32_t seed = 1;
    float scale = 1.0f / 180;  // noise frequency per pixel
    Vec3 inner = rgb(255, 90, 140);
    Vec3 outer = rgb(60, 80, 255);
    float strength = 0.25f;
    float cx = 0.5f, cy = 0.5f;  // centre of the cloud, in parts of the picture
    float rx = 0.5f, ry = 0.5f;  // reach of the cloud
    float dust = 0.0f;           // dark lanes that dim what lies behind
};
void drawNebula(Canvas& canvas, const NebulaStyle& style);

}  // namespace art
