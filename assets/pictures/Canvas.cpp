/*
 * Builds a picture as linear light, then turns it into display values. The drawing functions add
 * onto the float pixels, so overlapping lights sum and may pass 1. The blur takes its weights from
 * blurKernel and shares its rows out through parallelRows, and bloom runs its bright copy through
 * that blur. toDisplay belongs last: its result is gamma-encoded, where adding light no longer
 * sums correctly.
 */
#include "Canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace art {

Vec3 Canvas::sample(float x, float y) const {
    // Whole coordinates fall exactly on pixels: x = 2.25 takes three quarters of column 2 and one
    // quarter of column 3. The canvas must not be empty, or the clamp's bounds cross.
    x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - x0, fy = y - y0;
    return mix(mix(at(x0, y0), at(x1, y0), fx), mix(at(x0, y1), at(x1, y1), fx), fy);
}

void parallelRows(int height, const std::function<void(int)>& body) {
    // hardware_concurrency may return 0 when the count is unknown; the calling thread then does
    // all the rows.
    const int workers = std::max(1, std::min(16, static_cast<int>(std::thread::hardware_concurrency())));
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic counter hands each row to exactly one worker, so slow rows don't hold up the
        // rest.
        for (int y = next++; y < height; y = next++) body(y);
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < workers; ++i) threads.emplace_back(work);
    work();
    // The workers hold references to this call's locals, so they must finish before it returns.
    for (auto& t : threads) t.join();
}

void addGlow(Canvas& canvas, float cx, float cy, float radius, Vec3 colour, float power) {
    // Reach out until the glow is too faint to see, and let it fall to exactly nothing there,
    // so that no edge shows even after the display's gamma.
    const float peak = std::max(maxOf(colour), 1e-6f);
    // The cap at 0.5 keeps the root below real and the later division by 1 - floorValue away from
    // zero, however dim the colour.
    const float floorValue = std::min(0.5f, 0.0002f / peak);
    // Solves the falloff for the distance where it equals floorValue: with peak 1 and power 1.5
    // that is about 17 radii.
    const float reach = radius * std::sqrt(std::pow(1 / floorValue, 1.0f / power) - 1);
    const int x0 = std::max(0, static_cast<int>(cx - reach)),
              x1 = std::min(canvas.width - 1, static_cast<int>(cx + reach));
    const int y0 = std::max(0, static_cast<int>(cy - reach)),
              y1 = std::min(canvas.height - 1, static_cast<int>(cy + reach));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
            const float w = (std::pow(1 + dx * dx + dy * dy, -power) - floorValue) / (1 - floorValue);
            if (w > 0) canvas.at(x, y) += colour * w;
        }
}

void addSpikes(Canvas& canvas, float cx, float cy, float length, Vec3 colour, float angle) {
    for (int arm = 0; arm < 2; ++arm) {
        const float a = angle + arm * kPi / 2;
        const float ux = std::cos(a), uy = std::sin(a);
        const int reach = static_cast<int>(length * 3);
        for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y)
            for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
                if (!canvas.inside(x, y)) continue;
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                // Turns the offset into the arm's own axes; fabs(along) lights both directions, so
                // two arms make four points.
                const float along = dx * ux + dy * uy, across = -dx * uy + dy * ux;
                const float w = std::exp(-across * across * 1.5f) * std::exp(-std::fabs(along) / length);
                canvas.at(x, y) += colour * w;
            }
    }
}

std::vector<float> blurKernel(float sigma) {
    // Sigma 1 gives radius 3, hence seven taps. Sigma must be above zero, as it divides the
    // exponent.
    const int radius = std::max(1, static_cast<int>(sigma * 3));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-0.5f * i * i / (sigma * sigma));
    for (float& k : kernel) k /= sum;
    return kernel;
}

void gaussianBlur(Canvas& canvas, float sigma) {
    const std::vector<float> kernel = blurKernel(sigma);
    const int radius = static_cast<int>(kernel.size() / 2);
    Canvas pass(canvas.width, canvas.height);
    parallelRows(canvas.height, [&](int y) {
        for (int x = 0; x < canvas.width; ++x) {
            Vec3 acc;
            for (int i = -radius; i <= radius; ++i)
                acc += canvas.at(std::clamp(x + i, 0, canvas.width - 1), y) * kernel[i + radius];
            pass.at(x, y) = acc;
        }
    });
    // Columns read the finished row pass, never the canvas being overwritten.
    parallelRows(canvas.height, [&](int y) {
        for (int x = 0; x < canvas.width; ++x) {
            Vec3 acc;
            for (int i = -radius; i <= radius; ++i)
                acc += pass.at(x, std::clamp(y + i, 0, canvas.height - 1)) * kernel[i + radius];
            canvas.at(x, y) = acc;
        }
    });
}

void bloom(Canvas& canvas, float threshold, float sigma, float strength) {
    Canvas bright(canvas.width, canvas.height);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Vec3 c = canvas.pixels[i];
        const float peak = maxOf(c);
        // Scaling all channels together keeps the hue: with threshold 1, (3, 1.5, 0) leaves (2, 1,
        // 0).
        if (peak > threshold) bright.pixels[i] = c * ((peak - threshold) / peak);
    }
    gaussianBlur(bright, sigma);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) canvas.pixels[i] += bright.pixels[i] * strength;
}

Canvas toDisplay(const Canvas& linear, float exposure) {
    Canvas out(linear.width, linear.height);
    for (size_t i = 0; i < linear.pixels.size(); ++i) {
        // Negative light is cut to zero because pow would give NaN for it.
        Vec3 c = max(linear.pixels[i] * exposure, 0.0f);
        // Light beyond full in one channel spills into the others, as film burns to white.
        const float excess = std::max(0.0f, maxOf(c) - 1);
        c += Vec3(excess * 0.6f);
        auto shoulder = [](float v) {
            constexpr float knee = 0.75f;
            // The curve leaves the knee at slope 1, so no crease shows, and levels off towards 1:
            // an input of 1 gives about 0.91.
            return v < knee ? v : knee + (1 - knee) * (1 - std::exp(-(v - knee) / (1 - knee)));
        };
        out.pixels[i] = {std::pow(shoulder(c.x), 1 / 2.2f), std::pow(shoulder(c.y), 1 / 2.2f),
                         std::pow(shoulder(c.z), 1 / 2.2f)};
    }
    return out;
}

}  // namespace art
