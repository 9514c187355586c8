// The galactic map: a spiral galaxy seen at a slant, its arms of young blue stars and pink
// gas, dust lanes, a golden core, and the six star bases marked with small red diamonds.
#include <cmath>

#include "Noise.h"
#include "Pictures.h"
#include "Random.h"
#include "Sky.h"

namespace art {

namespace {

// Palette entries the map shares with the game.
constexpr int kReadoutText = 240;   // the coordinate read-out, on...
constexpr int kReadoutPanel = 254;  // ...this solid panel colour
constexpr int kMarkerMoved = 245;   // the ship marker right after a move
constexpr int kMarkerBlinkA = 246;  // the marker blinking while the game waits
constexpr int kMarkerBlinkB = 247;
constexpr int kBaseRed = 248;
constexpr int kBaseRim = 249;

struct MapPoint {
    int x, y;
};
// The star bases, as the game places them.
constexpr MapPoint kStarBaseTable[] = {{221, 110}, {87, 55}, {332, 225}, {520, 307}, {610, 140}, {44, 140}};

constexpr float kCentreX = 330, kCentreY = 232;
constexpr float kTilt = -0.33f;  // the disc's long axis, from the horizontal
constexpr float kSemiMajor = 370, kFlatten = 0.6f;

// A map pixel in the galaxy's own plane, in units of its radius.
void toDisc(float x, float y, float& u, float& v) {
    const float dx = x - kCentreX, dy = y - kCentreY;
    const float c = std::cos(kTilt), s = std::sin(kTilt);
    u = (dx * c + dy * s) / kSemiMajor;
    v = (-dx * s + dy * c) / (kSemiMajor * kFlatten);
}

// How strongly the spiral arms run through this point of the disc, 0..1.
float armStrength(float u, float v, float twist) {
    const float r = std::sqrt(u * u + v * v) + 1e-4f;
    const float theta = std::atan2(v, u);
    const float phase = theta - std::log(r) * 2.7f + twist;
    const float main = std::pow(0.5f + 0.5f * std::cos(2 * phase), 5.0f);
    const float minor = std::pow(0.5f + 0.5f * std::cos(2 * phase + 2.2f), 9.0f) * 0.45f;
    return std::max(main, minor) * smoothstep(0.04f, 0.2f, r);
}

Canvas drawGalaxyLight() {
    Canvas canvas(kScreenWidth, kScreenHeight);
    parallelRows(kScreenHeight, [&](int y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            float u, v;
            toDisc(x + 0.5f, y + 0.5f, u, v);
            const float r = std::sqrt(u * u + v * v);
            const Vec3 q{u * 4, v * 4, 1.5f};
            const float clumps = 0.5f + 0.5f * fbm(q * 1.5f, 6, 701);
            const float twist = 0.5f * fbm(q * 0.6f, 3, 702);
            const float arms = armStrength(u, v, twist) * (0.45f + 0.9f * clumps);
            const float disc = std::exp(-r / 0.36f);
            Vec3 light = rgb(150, 160, 200) * (disc * 0.05f);  // old stars between the arms
            light += mix(rgb(80, 130, 255), rgb(220, 225, 255), clumps) * (arms * disc * 0.6f);  // the arms
            // Pink clouds of gas where the arms are densest.
            const float gas = smoothstep(0.55f, 0.9f, clumps) * arms;
            light += rgb(255, 80, 140) * (gas * disc * 0.9f);
            // The core: a golden bulge.
            light += rgb(255, 210, 140) * (std::exp(-r * r / 0.004f) * 1.6f + std::exp(-r / 0.07f) * 0.35f);
            // Dust lanes along the inner edges of the arms dim what lies behind.
            const float lanes = armStrength(u, v, twist - 0.35f) *
                                smoothstep(0.4f, 0.75f, 0.5f + 0.5f * fbm(q * 2.5f, 5, 703));
            light *= 1 - 0.75f * lanes * smoothstep(0.05f, 0.15f, r) * smoothstep(1.1f, 0.4f, r);
            light += rgb(90, 50, 30) * (lanes * disc * 0.03f);
            canvas.at(x, y) = light;
        }
    });
    return canvas;
}

void drawMapStars(Canvas& canvas) {
    Random random(710);
    // Field stars over the whole map.
    drawStars(canvas, random, 1400, 0.7f);
    // Resolved stars and clusters, most of them in the arms.
    for (int placed = 0, tries = 0; placed < 2600 && tries < 60000; ++tries) {
        const float x = random.real() * kScreenWidth, y = random.real() * kScreenHeight;
        float u, v;
        toDisc(x, y, u, v);
        const float r = std::sqrt(u * u + v * v);
        const float chance = (armStrength(u, v, 0.2f) * 0.8f + 0.1f) * std::exp(-r / 0.45f);
        if (random.real() > chance) continue;
        ++placed;
        const float bright = 0.15f + 1.4f * std::pow(random.real(), 8.0f);
        drawStar(canvas, x, y, bright, starColour(0.55f + 0.45f * random.real()));
    }
    // Far galaxies: small smudges in the corners.
    const MapPoint far[] = {{40, 440}, {600, 40}, {590, 430}, {150, 20}};
    for (const MapPoint& g : far)
        addGlow(canvas, float(g.x), float(g.y), 1.6f, rgb(220, 200, 180) * 0.12f, 1.5f);
}

// Faint lines every 40 pixels, as on a chart.
void drawChartGrid(Canvas& canvas) {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool line = x % 80 == 0 || y % 80 == 0;
            const bool tick =
                (x % 20 == 0 && (y % 80 < 3 || y % 80 > 77)) || (y % 20 == 0 && (x % 80 < 3 || x % 80 > 77));
            if (line || tick) canvas.at(x, y) += rgb(40, 70, 120) * 0.12f;
        }
}

}  // namespace

Indexed makeGalaxy() {
    Canvas canvas = drawGalaxyLight();
    drawMapStars(canvas);
    drawChartGrid(canvas);

    PalettePlan plan;
    plan.fix(0, {0, 0, 0}, true);
    plan.fix(kReadoutText, {56, 60, 63});
    plan.fix(kReadoutPanel, {5, 7, 13});
    plan.fix(kMarkerMoved, {63, 40, 0});
    plan.fix(kMarkerBlinkA, {63, 63, 10});
    plan.fix(kMarkerBlinkB, {10, 63, 30});
    plan.fix(kBaseRed, {63, 6, 6});
    plan.fix(kBaseRim, {26, 0, 2});
    for (int i = 241; i <= 255; ++i)
        if (!plan.fixed[i]) plan.fix(i, {0, 0, 0});
    plan.freeRange(1, 239);

    // The star bases: a red diamond centred on each, ringed in dark red to stand out.
    std::vector<int16_t> forced(kScreenWidth * kScreenHeight, -1);
    for (const MapPoint& base : kStarBaseTable)
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int d = std::abs(dx) + std::abs(dy);
                const int x = base.x + dx, y = base.y + dy;
                if (d > 4 || x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
                forced[y * kScreenWidth + x] = static_cast<int16_t>(d <= 3 ? kBaseRed : kBaseRim);
            }
    return quantize(toDisplay(canvas, 1.0f), plan, 0.6f, &forced);
}

}  // namespace art
