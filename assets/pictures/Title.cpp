// The title: the name SPACE4 in chrome over a starfield, and a sun rising over the curve of a
// world, from where the burst of the title screen will fly out.
#include <cmath>

#include "Noise.h"
#include "Pictures.h"
#include "Random.h"
#include "Sdf.h"
#include "Sky.h"

namespace art {

namespace {

// Colours the introduction draws with.
constexpr int kBlack = 0;
constexpr int kBoxOutline = 1;
constexpr int kInstructions = 3;
constexpr int kTitleText = 9;
constexpr int kBurstFirst = 128;  // eight colours of the burst of lines

constexpr float kSunX = 320, kSunY = 338;
constexpr float kHorizonRadius = 1150;

// The letters of the name, as strokes in a unit box (y down), drawn with square shoulders.
struct Stroke {
    sdf::V2 a, b;
};
const std::vector<std::vector<Stroke>>& letterTable() {
    static const std::vector<std::vector<Stroke>> letters = {
        // S
        {{{0.92f, 0.08f}, {0.08f, 0.08f}},
         {{0.08f, 0.08f}, {0.08f, 0.5f}},
         {{0.08f, 0.5f}, {0.92f, 0.5f}},
         {{0.92f, 0.5f}, {0.92f, 0.92f}},
         {{0.92f, 0.92f}, {0.08f, 0.92f}}},
        // P
        {{{0.08f, 0.92f}, {0.08f, 0.08f}},
         {{0.08f, 0.08f}, {0.92f, 0.08f}},
         {{0.92f, 0.08f}, {0.92f, 0.52f}},
         {{0.92f, 0.52f}, {0.08f, 0.52f}}},
        // A
        {{{0.08f, 0.92f}, {0.08f, 0.08f}},
         {{0.08f, 0.08f}, {0.92f, 0.08f}},
         {{0.92f, 0.08f}, {0.92f, 0.92f}},
         {{0.08f, 0.52f}, {0.92f, 0.52f}}},
        // C
        {{{0.92f, 0.08f}, {0.08f, 0.08f}},
         {{0.08f, 0.08f}, {0.08f, 0.92f}},
         {{0.08f, 0.92f}, {0.92f, 0.92f}}},
        // E
        {{{0.92f, 0.08f}, {0.08f, 0.08f}},
         {{0.08f, 0.08f}, {0.08f, 0.92f}},
         {{0.08f, 0.92f}, {0.92f, 0.92f}},
         {{0.08f, 0.5f}, {0.7f, 0.5f}}},
        // 4
        {{{0.08f, 0.08f}, {0.08f, 0.62f}}, {{0.08f, 0.62f}, {0.92f, 0.62f}}, {{0.72f, 0.3f}, {0.72f, 0.92f}}},
    };
    return letters;
}

constexpr float kLetterWidth = 78, kLetterHeight = 84, kLetterGap = 14, kLogoTop = 30;
constexpr float kStroke = 0.085f;  // half the stroke's width, in letter boxes
constexpr float kSlant = 0.18f;

float segmentDistance(float px, float py, sdf::V2 a, sdf::V2 b) {
    const float ex = b.x - a.x, ey = b.y - a.y, wx = px - a.x, wy = py - a.y;
    const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
    // Square ends: distance in the max norm, so the corners stay sharp.
    const float dx = std::fabs(wx - ex * t), dy = std::fabs(wy - ey * t);
    return std::max(dx, dy);
}

// Distance in pixels to the edge of the name, negative inside.
float logoDistance(float x, float y) {
    const auto& letters = letterTable();
    const float total = letters.size() * kLetterWidth + (letters.size() - 1) * kLetterGap;
    const float left = (kScreenWidth - total) / 2;
    float best = 1e9f;
    for (size_t i = 0; i < letters.size(); ++i) {
        const float ly = (y - kLogoTop) / kLetterHeight;
        const float lx = (x - left - i * (kLetterWidth + kLetterGap)) / kLetterWidth - kSlant * (1 - ly);
        if (lx < -0.4f || lx > 1.4f) continue;
        for (const Stroke& s : letters[i]) {
            const float d = segmentDistance(lx * kLetterWidth, ly * kLetterHeight,
                                            {s.a.x * kLetterWidth, s.a.y * kLetterHeight},
                                            {s.b.x * kLetterWidth, s.b.y * kLetterHeight});
            best = std::min(best, d - kStroke * kLetterWidth);
        }
    }
    return best;
}

// Chrome: the sky above the horizon, the dark line of it and warm ground below.
Vec3 chrome(float t) {
    struct Stop {
        float at;
        Vec3 c;
    };
    static const Stop stops[] = {{0.0f, rgb(40, 70, 160)},   {0.38f, rgb(190, 215, 255)},
                                 {0.5f, rgb(255, 255, 255)}, {0.52f, rgb(30, 20, 50)},
                                 {0.62f, rgb(200, 90, 40)},  {0.8f, rgb(255, 190, 90)},
                                 {1.0f, rgb(255, 240, 200)}};
    t = clamp01(t);
    for (int i = 1; i < 7; ++i)
        if (t <= stops[i].at)
            return mix(stops[i - 1].c, stops[i].c, (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
    return stops[6].c;
}

void drawLogo(Canvas& canvas) {
    constexpr float kBevel = 5;
    parallelRows(170, [&](int y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            Vec3 sum;
            constexpr int n = 3;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    const float px = x + (sx + 0.5f) / n, py = y + (sy + 0.5f) / n;
                    const float d = logoDistance(px, py);
                    Vec3 c = canvas.at(x, y);
                    if (d < 0) {
                        // The bevel leans the surface; the chrome shows what it then faces.
                        const float gx = logoDistance(px + 0.5f, py) - logoDistance(px - 0.5f, py);
                        const float gy = logoDistance(px, py + 0.5f) - logoDistance(px, py - 0.5f);
                        const float lean = clamp01(1 + d / kBevel);
                        const float t = (py - kLogoTop) / kLetterHeight + (gy * 0.25f) * lean;
                        c = chrome(t);
                        const float light = clamp01(0.5f - (gx + gy) * 0.5f * lean);
                        c = c * (0.55f + 0.7f * light) + Vec3(1.2f) * (std::pow(light, 8.0f) * lean);
                    } else if (d < 3) {
                        c = rgb(5, 8, 20);  // the outline
                    } else {
                        c += rgb(70, 140, 255) * (0.5f * std::exp(-(d - 3) / 7));  // its glow
                    }
                    sum += c;
                }
            canvas.at(x, y) = sum / float(n * n);
        }
    });
    // Glints on a few corners.
    addSpikes(canvas, 118, 36, 10, rgb(220, 235, 255) * 0.6f, 0.0f);
    addGlow(canvas, 118, 36, 1.5f, rgb(255, 255, 255) * 0.8f);
    addSpikes(canvas, 470, 112, 8, rgb(255, 220, 180) * 0.5f, 0.0f);
    addGlow(canvas, 470, 112, 1.5f, rgb(255, 240, 220) * 0.7f);
}

void drawWorld(Canvas& canvas) {
    const float cx = kSunX, cy = kSunY + kHorizonRadius + 6;
    parallelRows(kScreenHeight, [&](int y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float height = std::sqrt(dx * dx + dy * dy) - kHorizonRadius;  // negative on the world
            const float fromSun = std::fabs(x + 0.5f - kSunX) / 320.0f;
            Vec3& pixel = canvas.at(x, y);
            if (height < 0) {
                // The night side: dark ground with a thin lit rim and a few city lights.
                const float depth = -height;
                const Vec3 q{x / 90.0f, y / 30.0f, 4};
                Vec3 ground = rgb(8, 10, 18) * (0.6f + 0.4f * fbm(q, 5, 801));
                ground += rgb(255, 150, 80) * (0.6f * std::exp(-depth / 3) * std::exp(-fromSun * 1.5f));
                ground += rgb(60, 90, 170) * (0.12f * std::exp(-depth / 25) * std::exp(-fromSun * 0.7f));
                const float city = smoothstep(0.62f, 0.75f, fbm(Vec3(x / 12.0f, y / 5.0f, 9), 4, 802));
                ground += rgb(255, 200, 120) * (city * 0.12f * smoothstep(4, 20, depth));
                pixel = mix(pixel, ground, clamp01(0.5f - height));
            } else {
                // The air over the horizon: warm near the sun, blue beyond.
                const float air = std::exp(-height / 9) * (0.25f + 0.75f * std::exp(-fromSun * 2.2f));
                pixel += mix(rgb(255, 130, 60), rgb(80, 130, 255), smoothstep(0.05f, 0.6f, fromSun)) *
                         (air * 0.8f);
            }
        }
    });
    // The sun, just risen, with a streak of glare along the horizon.
    addGlow(canvas, kSunX, kSunY, 5, rgb(255, 240, 210) * 5.0f, 1.5f);
    addGlow(canvas, kSunX, kSunY, 40, rgb(255, 170, 90) * 0.35f, 1.3f);
    for (int x = 0; x < kScreenWidth; ++x)
        for (int y = int(kSunY) - 3; y <= int(kSunY) + 3; ++y) {
            const float across = (y + 0.5f - kSunY) / 1.3f, along = (x + 0.5f - kSunX) / 170.0f;
            canvas.add(x, y,
                       rgb(255, 200, 150) *
                           (0.6f * std::exp(-across * across) * std::exp(-std::fabs(along) * 1.5f)));
        }
}

}  // namespace

Indexed makeTitle() {
    Canvas canvas(kScreenWidth, kScreenHeight);
    NebulaStyle cloud;
    cloud.seed = 901;
    cloud.scale = 1.0f / 220;
    cloud.inner = rgb(200, 90, 255);
    cloud.outer = rgb(40, 70, 200);
    cloud.strength = 0.12f;
    cloud.cx = 0.5f;
    cloud.cy = 0.25f;
    cloud.rx = 0.8f;
    cloud.ry = 0.45f;
    cloud.dust = 0.7f;
    drawNebula(canvas, cloud);
    Random random(902);
    drawStars(canvas, random, 1500, 0.9f);
    // Keep the band behind the title line and the credit line dark and plain.
    for (int y = 128; y < 200; ++y) {
        const float keep = smoothstep(128, 138, y) * smoothstep(200, 190, y);
        for (int x = 0; x < kScreenWidth; ++x) canvas.at(x, y) *= 1 - 0.85f * keep;
    }
    drawWorld(canvas);
    drawLogo(canvas);

    PalettePlan plan;
    plan.fix(kBlack, {0, 0, 0}, true);
    plan.fix(kBoxOutline, {20, 44, 63});
    plan.fix(kInstructions, {44, 60, 63});
    plan.fix(kTitleText, {63, 58, 40});
    const Colour6 burst[8] = {{63, 63, 52}, {63, 58, 30}, {63, 50, 14}, {63, 40, 6},
                              {63, 30, 4},  {62, 20, 6},  {63, 44, 30}, {63, 62, 40}};
    for (int i = 0; i < 8; ++i) plan.fix(kBurstFirst + i, burst[i]);
    plan.freeRange(1, 255);
    return quantize(toDisplay(canvas, 1.0f), plan, 0.6f);
}

}  // namespace art
