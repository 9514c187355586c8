#pragma once
// A picture while it is being drawn: linear light, one float RGB per pixel.
#include <functional>
#include <vector>

#include "Vec.h"

namespace art {

struct Canvas {
    int width = 0, height = 0;
    std::vector<Vec3> pixels;

    Canvas() = default;
    Canvas(int w, int h, Vec3 fill = Vec3(0))
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    Vec3& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Vec3& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void add(int x, int y, Vec3 c) {
        if (inside(x, y)) at(x, y) += c;
    }
    // Bilinear read, clamped at the edges.
    Vec3 sample(float x, float y) const;
};

// Runs body(y) for every row, spread over the machine's cores. Each row must depend only on
// its own inputs, so the result is the same however the rows are shared out.
void parallelRows(int height, const std::function<void(int)>& body);

// A soft round light added around (cx, cy): brightness falls as 1 / (1 + (d / radius)^2)^power.
void addGlow(Canvas& canvas, float cx, float cy, float radius, Vec3 colour, float power = 1.5f);
// A star of lens spikes through (cx, cy).
void addSpikes(Canvas& canvas, float cx, float cy, float length, Vec3 colour, float angle = 0.785f);
// The taps of gaussianBlur's kernel, centre in the middle, summing to 1.
std::vector<float> blurKernel(float sigma);
// Blurs rows, then columns; past the edges the nearest pixel counts again.
void gaussianBlur(Canvas& canvas, float sigma);
// Adds a blurred copy of the light above `threshold`: the glow of bright things.
void bloom(Canvas& canvas, float threshold, float sigma, float strength);

// Linear light to display values 0..1: exposure, a soft shoulder that lets the brightest parts
// run to white instead of clipping in hue, and the display's gamma.
Canvas toDisplay(const Canvas& linear, float exposure = 1.0f);

}  // namespace art
