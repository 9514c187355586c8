#include "DitherSearch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace art {

namespace {
constexpr uint16_t kNotYet = 0xFFFF;
// The grid reaches this far past the display's 0..63 on every side: the search asks for colours
// beyond it where the error it carries is large, as on black next to a bright star.
constexpr int kGridMargin = 32;
constexpr int kGridSide = 64 + 2 * kGridMargin;
}  // namespace

NearestEntry::NearestEntry(const std::array<uint8_t, 768>& palette, std::vector<int> usable)
    : usable_(std::move(usable)), grid_(static_cast<size_t>(kGridSide) * kGridSide * kGridSide) {
    for (int i = 0; i < 256; ++i)
        colour_[i] = Vec3(palette[3 * i] >> 2, palette[3 * i + 1] >> 2, palette[3 * i + 2] >> 2);
    if (usable_.empty()) usable_.push_back(0);
    for (auto& entry : grid_) entry.store(kNotYet, std::memory_order_relaxed);
}

int NearestEntry::search(Vec3 want) const {
    int best = usable_.front();
    float bestD = 1e30f;
    for (int i : usable_) {
        const Vec3 d = colour_[i] - want;
        if (dot(d, d) < bestD) bestD = dot(d, d), best = i;
    }
    return best;
}

int NearestEntry::operator()(Vec3 want) const {
    const long r = std::lround(want.x), g = std::lround(want.y), b = std::lround(want.z);
    if (std::min({r, g, b}) < -kGridMargin || std::max({r, g, b}) > 63 + kGridMargin) return search(want);
    std::atomic<uint16_t>& entry =
        grid_[((r + kGridMargin) * kGridSide + g + kGridMargin) * kGridSide + b + kGridMargin];
    uint16_t found = entry.load(std::memory_order_relaxed);
    if (found == kNotYet) {
        found = static_cast<uint16_t>(search(Vec3(r, g, b)));
        entry.store(found, std::memory_order_relaxed);
    }
    return found;
}

namespace {

// G^T G for the blur G of one axis of n pixels (gaussianBlur's taps, the edge pixel counting
// again past each edge): how much a change at pixel j moves the blurred error's gradient at
// pixel i. It is zero beyond twice the kernel's reach, so only that band is kept.
class BlurGram {
public:
    BlurGram(int n, const std::vector<float>& kernel)
        : n_(n),
          reach_(static_cast<int>(kernel.size()) - 1),
          band_(static_cast<size_t>(n) * (2 * reach_ + 1)) {
        const int radius = reach_ / 2;
        std::vector<double> sum(band_.size(), 0.0);
        for (int x = 0; x < n; ++x)
            for (int a = -radius; a <= radius; ++a)
                for (int b = -radius; b <= radius; ++b) {
                    const int i = std::clamp(x + a, 0, n - 1), j = std::clamp(x + b, 0, n - 1);
                    sum[slot(i, j)] += double(kernel[a + radius]) * kernel[b + radius];
                }
        std::transform(sum.begin(), sum.end(), band_.begin(), [](double v) { return static_cast<float>(v); });
    }
    int reach() const { return reach_; }
    float operator()(int i, int j) const { return std::abs(i - j) > reach_ ? 0.0f : band_[slot(i, j)]; }
    int first(int i) const { return std::max(0, i - reach_); }
    int last(int i) const { return std::min(n_ - 1, i + reach_); }

private:
    size_t slot(int i, int j) const { return static_cast<size_t>(i) * (2 * reach_ + 1) + (j - i + reach_); }
    int n_, reach_;
    std::vector<float> band_;
};

// The error in display units under G^T G, for every pixel: the blurred error's squared sum
// changes by 2 d.pull + |d|^2 self when one pixel's colour moves by d.
std::vector<Vec3> pullOf(const Canvas& display, const Indexed& picture, const NearestEntry& nearest,
                         const BlurGram& across, const BlurGram& down) {
    const int w = display.width, h = display.height;
    std::vector<Vec3> rows(display.pixels.size()), pull(display.pixels.size());
    parallelRows(h, [&](int y) {
        for (int x = 0; x < w; ++x) {
            Vec3 sum;
            for (int j = across.first(x); j <= across.last(x); ++j) {
                const size_t k = static_cast<size_t>(y) * w + j;
                sum += (nearest.colour(picture.pixels[k]) - display.pixels[k] * 63.0f) * across(x, j);
            }
            rows[static_cast<size_t>(y) * w + x] = sum;
        }
    });
    parallelRows(h, [&](int y) {
        for (int x = 0; x < w; ++x) {
            Vec3 sum;
            for (int j = down.first(y); j <= down.last(y); ++j)
                sum += rows[static_cast<size_t>(j) * w + x] * down(y, j);
            pull[static_cast<size_t>(y) * w + x] = sum;
        }
    });
    return pull;
}

}  // namespace

void searchDither(const Canvas& display, Indexed& picture, const NearestEntry& nearest, float sigma,
                  int passes) {
    const int w = display.width, h = display.height;
    const std::vector<float> kernel = blurKernel(sigma);
    const BlurGram across(w, kernel), down(h, kernel);
    std::vector<Vec3> pull = pullOf(display, picture, nearest, across, down);

    // The blurred error alone would as soon mix two far colours as two near ones: a small share
    // of each pixel's own error keeps the grain made of neighbours of its colour.
    constexpr float kGrain = 0.02f;
    // A change must gain more than rounding can, so that no pair of entries trades places forever.
    constexpr float kGain = 1e-4f;
    auto settleRow = [&](int y) {
        bool changed = false;
        for (int x = 0; x < w; ++x) {
            const size_t p = static_cast<size_t>(y) * w + x;
            const Vec3 now = nearest.colour(picture.pixels[p]);
            const float self = across(x, x) * down(y, y) + kGrain;
            const Vec3 g = pull[p] + (now - display.pixels[p] * 63.0f) * kGrain;
            // The change 2 d.g + self |d|^2 is self |d + g / self|^2 less a constant: the best
            // entry is the one nearest to now - g / self.
            const int best = nearest(now - g / self);
            const Vec3 d = nearest.colour(best) - now;
            if (2 * dot(d, g) + self * dot(d, d) >= -kGain) continue;
            picture.pixels[p] = static_cast<uint8_t>(best);
            changed = true;
            for (int yy = down.first(y); yy <= down.last(y); ++yy) {
                const Vec3 dRow = d * down(yy, y);
                for (int xx = across.first(x); xx <= across.last(x); ++xx)
                    pull[static_cast<size_t>(yy) * w + xx] += dRow * across(xx, x);
            }
        }
        return changed;
    };
    // A change reaches `reach` rows up and down: bands taller than that, taken every other one
    // at a time, never touch what a band worked beside them reads or writes.
    const int bandRows = 2 * down.reach() + 2;
    const int bands = (h + bandRows - 1) / bandRows;
    for (int pass = 0; pass < passes; ++pass) {
        std::atomic<bool> changed{false};
        for (int parity = 0; parity < 2; ++parity)
            parallelRows((bands + 1 - parity) / 2, [&](int half) {
                const int band = 2 * half + parity;
                for (int y = band * bandRows; y < std::min(h, (band + 1) * bandRows); ++y)
                    if (settleRow(y)) changed = true;
            });
        if (!changed) break;
    }
}

}  // namespace art
