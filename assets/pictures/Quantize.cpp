#include "Quantize.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace art {

namespace {

struct Point {
    float r, g, b, weight;
};

// Channel weights for colour distance: the eye is keenest for green, least for blue.
constexpr float kWr = 1, kWg = 1, kWb = 1;

// Squared and without a root, so it serves for comparing only. A difference of 2 costs 16 in green
// but 8 in blue.
float distance2(float r0, float g0, float b0, float r1, float g1, float b1) {
    const float dr = r0 - r1, dg = g0 - g1, db = b0 - b1;
    return kWr * dr * dr + kWg * dg * dg + kWb * db * db;
}

struct Box {
    std::vector<Point> points;
    float error = 0;  // weighted squared spread, the reason to split it next
    int axis = 0;
};

// Fills in error and axis from the points. It must run again whenever a box's points change, or
// the next split is chosen from stale figures.
void measure(Box& box) {
    float sum = 0, mean[3] = {0, 0, 0};
    for (const Point& p : box.points) {
        sum += p.weight;
        mean[0] += p.r * p.weight;
        mean[1] += p.g * p.weight;
        mean[2] += p.b * p.weight;
    }
    // The floor keeps a box of no weight from dividing by zero.
    for (float& m : mean) m /= std::max(sum, 1e-9f);
    float var[3] = {0, 0, 0};
    for (const Point& p : box.points) {
        var[0] += p.weight * (p.r - mean[0]) * (p.r - mean[0]) * kWr;
        var[1] += p.weight * (p.g - mean[1]) * (p.g - mean[1]) * kWg;
        var[2] += p.weight * (p.b - mean[2]) * (p.b - mean[2]) * kWb;
    }
    // A single point can't be cut in two, so its error is forced to zero even if rounding left a
    // trace of spread.
    box.error = box.points.size() > 1 ? var[0] + var[1] + var[2] : 0;
    // The axis of greatest weighted spread is the one to cut; ties go to red, then green.
    box.axis = var[0] >= var[1] && var[0] >= var[2] ? 0 : var[1] >= var[2] ? 1 : 2;
}

float channel(const Point& p, int axis) { return axis == 0 ? p.r : axis == 1 ? p.g : p.b; }

// Rounds of k-means after the median cut: enough for a palette of 200 colours to settle.
constexpr int kSettleRounds = 30;
// Points per share of a k-means round's work.
constexpr size_t kChunk = 2048;

// Median cut by spread, then a few rounds of k-means to settle the colours.
std::vector<Colour6> choosePalette(const std::vector<Point>& points, int count) {
    std::vector<Colour6> result;
    if (points.empty() || count <= 0) return result;
    if (static_cast<int>(points.size()) <= count) {
        for (const Point& p : points)
            result.push_back(
                {static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g), static_cast<uint8_t>(p.b)});
        return result;
    }
    std::vector<Box> boxes(1);
    boxes[0].points = points;
    measure(boxes[0]);
    while (static_cast<int>(boxes.size()) < count) {
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const Box& a, const Box& b) { return a.error < b.error; });
        if (worst->error <= 0) break;
        Box& box = *worst;
        const int axis = box.axis;
        std::stable_sort(box.points.begin(), box.points.end(), [axis](const Point& a, const Point& b) {
            return channel(a, axis) < channel(b, axis);
        });
        float total = 0;
        for (const Point& p : box.points) total += p.weight;
        float running = 0;
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.points.size(); ++i) {
            running += box.points[i].weight;
            cut = i + 1;
            if (running >= total / 2) break;
        }
        Box upper;
        upper.points.assign(box.points.begin() + static_cast<std::ptrdiff_t>(cut), box.points.end());
        box.points.resize(cut);
        measure(box);
        measure(upper);
        boxes.push_back(std::move(upper));
    }
    std::vector<std::array<float, 3>> centre;
    for (const Box& box : boxes) {
        float s = 0, c[3] = {0, 0, 0};
        for (const Point& p : box.points) {
            s += p.weight;
            c[0] += p.r * p.weight;
            c[1] += p.g * p.weight;
            c[2] += p.b * p.weight;
        }
        centre.push_back({c[0] / s, c[1] / s, c[2] / s});
    }
    // Each round's sums are gathered in fixed chunks of points and added chunk by chunk, so
    // the colours are the same however many threads share the work.
    const int chunks = static_cast<int>((points.size() + kChunk - 1) / kChunk);
    std::vector<std::vector<std::array<double, 4>>> partial(chunks);
    for (int round = 0; round < kSettleRounds; ++round) {
        parallelRows(chunks, [&](int chunk) {
            std::vector<std::array<double, 4>>& acc = partial[chunk];
            acc.assign(centre.size(), {0, 0, 0, 0});
            const size_t end = std::min(points.size(), static_cast<size_t>(chunk + 1) * kChunk);
            for (size_t n = static_cast<size_t>(chunk) * kChunk; n < end; ++n) {
                const Point& p = points[n];
                size_t best = 0;
                float bestD = 1e30f;
                for (size_t k = 0; k < centre.size(); ++k) {
                    const float d = distance2(p.r, p.g, p.b, centre[k][0], centre[k][1], centre[k][2]);
                    if (d < bestD) bestD = d, best = k;
                }
                acc[best][0] += p.r * p.weight;
                acc[best][1] += p.g * p.weight;
                acc[best][2] += p.b * p.weight;
                acc[best][3] += p.weight;
            }
        });
        for (size_t k = 0; k < centre.size(); ++k) {
            std::array<double, 4> sum{0, 0, 0, 0};
            for (const auto& acc : partial)
                for (int c = 0; c < 4; ++c) sum[c] += acc[k][c];
            if (sum[3] > 0)
                centre[k] = {static_cast<float>(sum[0] / sum[3]), static_cast<float>(sum[1] / sum[3]),
                             static_cast<float>(sum[2] / sum[3])};
        }
    }
    for (const auto& c : centre) {
        auto q = [](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 63L)); };
        result.push_back({q(c[0]), q(c[1]), q(c[2])});
    }
    return result;
}

// Rounds to the nearest step and clamps values out of range: 0.5 gives 32, and 1.0 or more gives
// 63.
uint8_t toSix(float displayValue) {
    return static_cast<uint8_t>(std::clamp(std::lround(displayValue * 63.0f), 0L, 63L));
}

// Colours in display units, packed as r << 12 | g << 6 | b, with their weights.
using Histogram = std::map<uint32_t, float>;

// Each colour weighs as its pixel count to the power `exponent`: below 1, rare colours (a star,
// an engine) count for a little more than their share, so they keep an entry of their own.
Histogram histogramOf(const Canvas& display, const std::vector<int16_t>* forced, float exponent = 0.7f) {
    Histogram histogram;
    for (size_t i = 0; i < display.pixels.size(); ++i) {
        if (forced && (*forced)[i] >= 0) continue;
        const Vec3 c = display.pixels[i];
        histogram[(toSix(c.x) << 12) | (toSix(c.y) << 6) | toSix(c.z)] += 1;
    }
    if (exponent != 1.0f)
        for (auto& [key, weight] : histogram) weight = std::pow(weight, exponent);
    return histogram;
}

// Unpacks the keys into channels. The map is ordered by key, so the points come out in the same
// order on every run and the palette is repeatable.
std::vector<Point> pointsOf(const Histogram& histogram) {
    std::vector<Point> points;
    for (const auto& [key, weight] : histogram)
        points.push_back({static_cast<float>(key >> 12), static_cast<float>((key >> 6) & 63),
                          static_cast<float>(key & 63), weight});
    return points;
}

// Where a pixel's error goes, ahead along its row and on the rows below.
struct Diffusion {
    int ahead, down;
    float share;
};
#ifdef KERNEL_JJN
// Jarvis, Judice and Ninke: the error spread over twelve neighbours, which breaks the regular
// patterns (checkerboards between two colours) that a four-neighbour kernel makes in a flat area.
constexpr Diffusion kDiffusionTable[] = {{1, 0, 7 / 48.0f},  {2, 0, 5 / 48.0f},  {-2, 1, 3 / 48.0f},
                                         {-1, 1, 5 / 48.0f}, {0, 1, 7 / 48.0f},  {1, 1, 5 / 48.0f},
                                         {2, 1, 3 / 48.0f},  {-2, 2, 1 / 48.0f}, {-1, 2, 3 / 48.0f},
                                         {0, 2, 5 / 48.0f},  {1, 2, 3 / 48.0f},  {2, 2, 1 / 48.0f}};
#else
constexpr Diffusion kDiffusionTable[] = {
    {1, 0, 7 / 16.0f}, {-1, 1, 3 / 16.0f}, {0, 1, 5 / 16.0f}, {1, 1, 1 / 16.0f}};
#endif

}  // namespace

float blurredError(const Canvas& display, const Indexed& picture, float sigma) {
    Canvas want(display.width, display.height), got(display.width, display.height);
    for (size_t i = 0; i < display.pixels.size(); ++i) {
        want.pixels[i] = display.pixels[i] * 63.0f;
        const uint8_t* c = &picture.palette[3 * picture.pixels[i]];
        got.pixels[i] = Vec3(c[0] >> 2, c[1] >> 2, c[2] >> 2);
    }
    gaussianBlur(want, sigma);
    gaussianBlur(got, sigma);
    double sum = 0;
    for (size_t i = 0; i < want.pixels.size(); ++i) {
        const Vec3 d = got.pixels[i] - want.pixels[i];
        sum += double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    }
    return static_cast<float>(std::sqrt(sum / (3.0 * double(want.pixels.size()))));
}

// Repeats the top two bits at the bottom so that the full range is reached: 0 gives 0, 32 gives
// 130 and 63 gives 255. Shifting right by two gives the 6-bit value back.
uint8_t storedComponent(uint8_t sixBit) {
    const uint8_t c = sixBit & 0x3F;
    return static_cast<uint8_t>((c << 2) | (c >> 4));
}

PalettePlan sharedPlan(const PalettePlan& plan, const std::vector<const Canvas*>& displays,
                       const std::vector<float>& shares) {
    std::vector<int> freeEntries;
    for (int i = 0; i < 256; ++i)
        if (plan.free[i]) freeEntries.push_back(i);
    // Each picture's colours by their pixel counts, so that the table serves the pixels as they
    // are seen: the wide smooth stretches of a gradient or a glow, where a step shows, weigh as
    // much as they cover.
    // Counted into one flat table per picture, side by side, then added in the pictures' order.
    constexpr size_t kColours = 1 << 18;
    std::vector<std::vector<float>> own(displays.size());
    parallelRows(static_cast<int>(displays.size()), [&](int p) {
        own[p].assign(kColours, 0.0f);
        for (const Vec3& c : displays[p]->pixels)
            own[p][(toSix(c.x) << 12) | (toSix(c.y) << 6) | toSix(c.z)] += 1;
    });
    std::vector<float> joint(kColours, 0.0f);
    for (size_t p = 0; p < displays.size(); ++p) {
        float total = 0;
        for (float weight : own[p]) total += weight;
        const float share = p < shares.size() ? shares[p] : 1.0f;
        if (total > 0)
            for (size_t key = 0; key < kColours; ++key)
                if (own[p][key] > 0) joint[key] += share * own[p][key] / total;
    }
    Histogram colours;
    for (size_t key = 0; key < kColours; ++key)
        if (joint[key] > 0) colours.emplace_hint(colours.end(), static_cast<uint32_t>(key), joint[key]);
    const std::vector<Colour6> chosen =
        choosePalette(pointsOf(colours), static_cast<int>(freeEntries.size()));
    PalettePlan shared = plan;
    // Entries the pictures leave unchosen stay black, and usable, so every picture still sees
    // the same table.
    for (size_t k = 0; k < freeEntries.size(); ++k)
        shared.fix(freeEntries[k], k < chosen.size() ? chosen[k] : Colour6{}, true);
    return shared;
}

Indexed quantize(const Canvas& display, const PalettePlan& plan, float dither,
                 const std::vector<int16_t>* forced, float edge) {
    const size_t n = display.pixels.size();
    auto isForced = [&](size_t i) { return forced && (*forced)[i] >= 0; };

    std::vector<int> freeEntries;
    for (int i = 0; i < 256; ++i)
        if (plan.free[i]) freeEntries.push_back(i);
    std::vector<Colour6> chosen;
    if (!freeEntries.empty()) {
        chosen = choosePalette(pointsOf(histogramOf(display, forced)), static_cast<int>(freeEntries.size()));
    }

    Indexed out;
    out.width = display.width;
    out.height = display.height;
    out.pixels.assign(n, 0);
    std::array<Colour6, 256> colours{};
    std::vector<int> usable;
    for (int i = 0; i < 256; ++i)
        if (plan.fixed[i]) {
            colours[i] = plan.colour[i];
            if (plan.artMayUse[i]) usable.push_back(i);
        }
    for (size_t k = 0; k < freeEntries.size(); ++k) {
        if (k < chosen.size()) {
            colours[freeEntries[k]] = chosen[k];
            usable.push_back(freeEntries[k]);
        }
    }
    for (int i = 0; i < 256; ++i) {
        out.palette[3 * i] = storedComponent(colours[i].r);
        out.palette[3 * i + 1] = storedComponent(colours[i].g);
        out.palette[3 * i + 2] = storedComponent(colours[i].b);
    }
    if (usable.empty()) usable.push_back(0);

    std::vector<int16_t> nearestCache(1 << 18, -1);
    auto nearest = [&](int r, int g, int b) {
        int16_t& cached = nearestCache[(r << 12) | (g << 6) | b];
        if (cached < 0) {
            float bestD = 1e30f;
            for (int i : usable) {
                const float d = distance2(r, g, b, colours[i].r, colours[i].g, colours[i].b);
                if (d < bestD) bestD = d, cached = static_cast<int16_t>(i);
            }
        }
        return static_cast<uint8_t>(cached);
    };

    // Error diffusion in serpentine order, in display units.
    const int w = display.width, h = display.height;
    constexpr int kRows = 3, kReach = 2;
    std::vector<Vec3> error(static_cast<size_t>(w + 2 * kReach) * kRows);
    auto err = [&](int row, int x) -> Vec3& {
        return error[static_cast<size_t>(row % kRows) * (w + 2 * kReach) + x + kReach];
    };
    for (int y = 0; y < h; ++y) {
        for (int x = -kReach; x < w + kReach; ++x) err(y + kRows - 1, x) = Vec3(0);
        const bool leftward = y & 1;
        for (int step = 0; step < w; ++step) {
            const int x = leftward ? w - 1 - step : step;
            const size_t i = static_cast<size_t>(y) * w + x;
            if (isForced(i)) {
                out.pixels[i] = static_cast<uint8_t>((*forced)[i]);
                continue;
            }
            const Vec3 want = display.pixels[i] * 63.0f + err(y, x) * dither;
            auto q = [](float v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 63L)); };
            const uint8_t index = nearest(q(want.x), q(want.y), q(want.z));
            out.pixels[i] = index;
            Vec3 e = want - Vec3(colours[index].r, colours[index].g, colours[index].b);
            e = min(max(e, -edge), Vec3(edge));  // keep a hard edge from smearing far
            const int ahead = leftward ? -1 : 1;
            for (const Diffusion& d : kDiffusionTable) err(y + d.down, x + d.ahead * ahead) += e * d.share;
        }
    }
    return out;
}

}  // namespace art
