// The bridge console round the view window ("instr.pcx"): brushed metal panels, a raised frame
// for the window, dark screens for the gauges, the message screen and the read-out, radar
// scopes, vents and rows of indicator lights that the game's palette cycle sets running.
//
// Everything is drawn in the shared panel colours 224..255 and the lights 54..75, so the
// console looks the same whichever picture is in the window.
#include <cmath>

#include "Noise.h"
#include "PanelColours.h"
#include "Pictures.h"
#include "Random.h"

namespace art {

namespace {

using namespace panel;

struct Rect {
    int x1, y1, x2, y2;  // inclusive
    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// The console is mirrored about the middle between the two columns of bars (x 22..123 and
// 512..613), where the view window stands too: column x on the left is column kMirror - x.
constexpr int kMirror = 22 + 613;
constexpr Rect mirrored(const Rect& r) { return {kMirror - r.x2, r.y1, kMirror - r.x1, r.y2}; }

// Places the game draws into: they stay plain panel background.
constexpr Rect kViewWindow{160, 20, 160 + kViewWidth - 1, 20 + kViewHeight - 1};
static_assert(kMirror - kViewWindow.x1 == kViewWindow.x2, "the window stands in the middle between the bars");
constexpr Rect kMessageArea{20, 350, 620, 455};
constexpr Rect kReadout{248, 457, 452, 476};
constexpr Rect kLeftGauges[3] = {{16, 80, 129, 128}, {16, 140, 129, 188}, {16, 200, 129, 248}};
constexpr Rect kRightGauges[3] = {mirrored(kLeftGauges[0]), mirrored(kLeftGauges[1]),
                                  mirrored(kLeftGauges[2])};
constexpr int kSlotTop[3] = {102, 162, 222};

// The console under construction: light to be matched to the metal colours, and pixels whose
// palette entry is set outright.
struct Console {
    Canvas light{kScreenWidth, kScreenHeight};
    std::vector<int16_t> index = std::vector<int16_t>(kScreenWidth * kScreenHeight, -1);

    void set(int x, int y, int entry) {
        if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
            index[y * kScreenWidth + x] = static_cast<int16_t>(entry);
    }
    void fill(const Rect& r, int entry) {
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) set(x, y, entry);
    }
    void outline(const Rect& r, int entry) {
        for (int x = r.x1; x <= r.x2; ++x) set(x, r.y1, entry), set(x, r.y2, entry);
        for (int y = r.y1; y <= r.y2; ++y) set(r.x1, y, entry), set(r.x2, y, entry);
    }
    Vec3& at(int x, int y) { return light.at(x, y); }
};

// Console metal by its brightness on the display, 0..1, as light.
Vec3 metal(float level) {
    auto light = [](float v) { return std::pow(std::max(0.0f, v), 2.2f); };
    return {light(0.06f + 0.78f * level), light(0.065f + 0.82f * level), light(0.08f + 0.9f * level)};
}

// Brushed metal: fine streaks along the plate, and a soft sheen from the top.
void brushedPlate(Console& c, const Rect& r, float level, uint32_t seed) {
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) {
            const float streak = noise(Vec3(x / 40.0f, y / 1.5f, 0.3f), seed) * 0.05f;
            const float sheen = 0.06f * (1 - float(y - r.y1) / std::max(1, r.y2 - r.y1));
            c.at(x, y) = metal(level + streak + sheen);
        }
}

// A raised (or, with depth < 0, sunken) edge round the rectangle, lit from the top left.
void bevel(Console& c, const Rect& r, int width, float depth) {
    for (int i = 0; i < width; ++i) {
        const float fade = depth * (1 - i / float(width)) * 0.5f + depth * 0.1f;
        for (int x = r.x1 + i; x <= r.x2 - i; ++x) {
            c.at(x, r.y1 + i) += Vec3(fade);
            c.at(x, r.y2 - i) *= std::max(0.0f, 1 - fade * 1.6f);
        }
        for (int y = r.y1 + i; y <= r.y2 - i; ++y) {
            c.at(r.x1 + i, y) += Vec3(fade * 0.7f);
            c.at(r.x2 - i, y) *= std::max(0.0f, 1 - fade * 1.4f);
        }
    }
}

void screw(Console& c, int cx, int cy) {
    for (int y = -3; y <= 3; ++y)
        for (int x = -3; x <= 3; ++x) {
            const float d = std::sqrt(float(x * x + y * y));
            if (d > 3.2f) continue;
            const float shade = 0.35f + 0.25f * (-x - y) / 4.0f;
            c.at(cx + x, cy + y) = metal(shade);
            if (std::abs(x - y) == 0 && d < 2.6f) c.at(cx + x, cy + y) = metal(0.08f);  // the slot
        }
}

// A lamp: a dark bezel round a dot lit in one of the cycling entries, with a glint.
void lamp(Console& c, int cx, int cy, int entry, int radius = 2) {
    for (int y = -radius - 1; y <= radius + 1; ++y)
        for (int x = -radius - 1; x <= radius + 1; ++x) {
            const float d = std::sqrt(float(x * x + y * y));
            if (d <= radius + 0.3f) c.set(cx + x, cy + y, entry);
            else if (d <= radius + 1.3f) c.set(cx + x, cy + y, kMetalFirst);
        }
    c.set(cx - 1, cy - 1, kHighlight);
}

// Chasing lights along a line, one entry after the next.
void lampRow(Console& c, int x0, int y0, int dx, int dy, int count, int firstEntry) {
    for (int i = 0; i < count; ++i)
        lamp(c, x0 + i * dx, y0 + i * dy, kLightFirst + (firstEntry + i) % kLightCount);
}

void vent(Console& c, const Rect& r) {
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) {
            const int row = (y - r.y1) % 5;
            c.at(x, y) = row < 2 ? metal(0.02f) : row == 2 ? metal(0.3f) : metal(0.18f);
        }
    bevel(c, r, 2, -0.25f);
}

void hazardStripe(Console& c, const Rect& r) {
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) c.set(x, y, ((x + y) / 5) % 2 ? kHazardDark : kMetalFirst + 1);
}

// A round radar scope with range rings and a sweep.
void scope(Console& c, int cx, int cy, int radius, uint32_t seed) {
    Random random(seed);
    for (int y = -radius - 3; y <= radius + 3; ++y)
        for (int x = -radius - 3; x <= radius + 3; ++x) {
            const float d = std::sqrt(float(x * x + y * y));
            if (d > radius + 3.2f) continue;
            if (d > radius + 0.5f) {
                c.at(cx + x, cy + y) = metal(0.3f + 0.2f * (-x - y) / float(radius + 3));
                continue;
            }
            int entry = kBackground;
            const float a = std::atan2(float(y), float(x));
            const float behind = std::fmod(a - 0.6f + 4 * kPi, 2 * kPi);  // how far behind the sweep arm
            if (behind < 1.2f) entry = behind < 0.15f ? kGlow : behind < 0.6f ? kGlowDark : kScreenEdge;
            if (std::fabs(d - radius * 0.33f) < 0.5f || std::fabs(d - radius * 0.66f) < 0.5f || x == 0 ||
                y == 0)
                entry = entry == kBackground ? kScreenGrid : entry;
            if (d > radius - 0.5f) entry = kScreenEdge;
            c.set(cx + x, cy + y, entry);
        }
    for (int i = 0; i < 4; ++i) {
        const float a = random.range(0, 6.28f), d = random.range(0.2f, 0.85f) * radius;
        const int x = cx + int(std::cos(a) * d), y = cy + int(std::sin(a) * d);
        c.set(x, y, kMessageText);
        c.set(x + 1, y, kGlow);
    }
}

void gaugeScreen(Console& c, const Rect& r, int slotLeft, int slotRight, int slotTop) {
    bevel(c, {r.x1 - 3, r.y1 - 3, r.x2 + 3, r.y2 + 3}, 3, -0.35f);
    c.fill(r, kBackground);
    c.outline(r, kScreenEdge);
    // The bar's slot: the game paints its inside; a rim marks where it runs.
    c.outline({slotLeft - 1, slotTop - 1, slotRight + 1, slotTop + 21}, kScreenEdge);
    // Scale marks under the bar.
    for (int x = slotLeft; x <= slotRight; x += 10)
        c.set(x, slotTop + 23, kScreenGrid), c.set(x, slotTop + 24, kScreenGrid);
}

}  // namespace

Indexed makePanel() {
    Console c;
    // The whole console: a dark metal body with plates set into it.
    brushedPlate(c, {0, 0, kScreenWidth - 1, kScreenHeight - 1}, 0.07f, 1);
    const Rect leftPlate{4, 4, 147, 343}, rightPlate = mirrored(leftPlate);
    const Rect topPlate{152, 0, kMirror - 152, 11};
    const Rect bottomPlate{4, 459, 635, 476};
    for (const Rect& r : {leftPlate, rightPlate, bottomPlate}) {
        brushedPlate(c, r, 0.17f, 2);
        bevel(c, r, 3, 0.4f);
    }
    brushedPlate(c, topPlate, 0.13f, 3);
    // The raised frame of the view window, as wide on either side.
    const Rect frame{150, 12, kMirror - 150, 347};
    for (int y = frame.y1; y <= frame.y2; ++y)
        for (int x = frame.x1; x <= frame.x2; ++x)
            if (!kViewWindow.contains(x, y))
                c.at(x, y) = metal(0.3f + 0.06f * noise(Vec3(x / 30.0f, y / 2.0f, 5), 4));
    bevel(c, frame, 4, 0.55f);
    bevel(c, {kViewWindow.x1 - 3, kViewWindow.y1 - 3, kViewWindow.x2 + 3, kViewWindow.y2 + 3}, 3, -0.5f);
    for (int x : {frame.x1 + 4, frame.x2 - 4})
        for (int y : {16, 343}) screw(c, x, y);
    for (const Rect& r : {leftPlate, rightPlate})
        for (int x : {r.x1 + 6, r.x2 - 6})
            for (int y : {r.y1 + 6, r.y2 - 6}) screw(c, x, y);

    // Radar scopes at the top of each side, vents and hazard stripes below the gauges.
    scope(c, 74, 40, 26, 11);
    scope(c, kMirror - 74, 40, 26, 12);
    for (const Rect& r : {Rect{20, 292, 127, 312}, mirrored({20, 292, 127, 312})}) vent(c, r);
    for (const Rect& r : {Rect{20, 320, 127, 327}, mirrored({20, 320, 127, 327})}) hazardStripe(c, r);

    // The gauge screens, their labels above the bars in the game's own text.
    for (int i = 0; i < 3; ++i) {
        gaugeScreen(c, kLeftGauges[i], 22, 123, kSlotTop[i]);
        gaugeScreen(c, kRightGauges[i], 512, 613, kSlotTop[i]);
    }

    // Lights: a chase across the top, down both sides of the frame, a bank on each side
    // console and along the bottom either side of the read-out.
    lampRow(c, kViewWindow.x1, 5, 15, 0, 22, 0);
    lampRow(c, 138, 70, 0, 12, 22, 5);
    lampRow(c, kMirror - 138, 70, 0, 12, 22, 16);
    for (int row = 0; row < 3; ++row) {
        lampRow(c, 24 + row * 3, 262 + row * 9, 9, 0, 11, row * 7);
        lampRow(c, kMirror - 24 - row * 3 - 90, 262 + row * 9, 9, 0, 11, 11 + row * 7);
    }
    lampRow(c, 24, 467, 11, 0, 20, 3);
    lampRow(c, 468, 467, 8, 0, 20, 14);
    for (int i = 0; i < 3; ++i) {
        lamp(c, 110 + i * 8, 70, kWarning + (i == 1 ? -1 : 0), 2);
        lamp(c, kMirror - 126 + i * 8, 70, i == 1 ? kFoodBar : kEnergyBar, 2);
    }

    // The message screen and the read-out: plain background for the game's texts.
    bevel(c, {kMessageArea.x1 - 4, kMessageArea.y1 - 4, kMessageArea.x2 + 4, kMessageArea.y2 + 3}, 3, -0.45f);
    c.fill(kMessageArea, kBackground);
    c.fill(kReadout, kBackground);
    c.outline({kReadout.x1 - 1, kReadout.y1 - 1, kReadout.x2 + 1, kReadout.y2 + 1}, kScreenEdge);
    c.fill(kViewWindow, kBackground);

    PalettePlan plan;
    fixPanelColours(plan);
    for (int i = kMetalFirst; i <= kMetalLast; ++i) plan.artMayUse[i] = true;
    plan.artMayUse[kHighlight] = true;
    for (int i = 0; i < 256; ++i)
        if (!plan.fixed[i]) plan.fix(i, {0, 0, 0});
    return quantize(toDisplay(c.light, 1.0f), plan, 0.5f, &c.index);
}

}  // namespace art
