#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/host/sdl/RenderLag.h"

namespace platform {
namespace {

constexpr Nanos kBuffer = 10 * kMillisecond;  // one callback's worth of machine time
constexpr Nanos kSlack = 3 * kMillisecond;
constexpr Nanos kTarget = kBuffer + kSlack;

// Runs callbacks at the clock times given by callbackAt(k), each rendering one buffer, starting
// with the renderer's head exactly the target behind the first. Returns the lag seen at each
// callback after the servo's correction.
std::vector<Nanos> run(int callbacks, const std::function<Nanos(int)>& callbackAt, Nanos startLag = kTarget) {
    RenderLag lag(kBuffer, kSlack);
    Nanos head = callbackAt(0) - startLag;
    std::vector<Nanos> lags;
    for (int k = 0; k < callbacks; ++k) {
        const Nanos now = callbackAt(k);
        head += lag.correction(now - head);
        lags.push_back(now - head);
        head += kBuffer;
    }
    return lags;
}

Nanos lowest(const std::vector<Nanos>& v, size_t from) {
    return *std::min_element(v.begin() + from, v.end());
}
Nanos highest(const std::vector<Nanos>& v, size_t from) {
    return *std::max_element(v.begin() + from, v.end());
}

TEST(RenderLag, ASteadyDeviceKeepsTheLagItStartedWith) {
    auto lags = run(1000, [](int k) { return k * kBuffer; });
    EXPECT_EQ(lowest(lags, 0), kTarget);
    EXPECT_EQ(highest(lags, 0), kTarget);
}

TEST(RenderLag, ADeviceThatPlaysFastNeverLetsTheHeadCatchUp) {
    // 3 % fast, like a driver that sleeps 10 ms for a 10.3 ms buffer.
    auto lags = run(3000, [](int k) { return k * (kBuffer * 97 / 100); });
    EXPECT_GE(lowest(lags, 0), kTarget);
    EXPECT_LE(highest(lags, 0), kTarget + kBuffer / 10);
}

TEST(RenderLag, ADeviceThatPlaysSlowDoesNotPileUpLatency) {
    auto lags = run(3000, [](int k) { return k * (kBuffer * 101 / 100); });
    EXPECT_GE(lowest(lags, 100), kTarget);
    EXPECT_LE(highest(lags, 100), kTarget + kMillisecond);
}

TEST(RenderLag, ALateStartIsWorkedOffGently) {
    auto lags = run(
        400, [](int k) { return k * kBuffer; }, kTarget + 20 * kMillisecond);
    for (size_t k = 1; k < lags.size(); ++k) EXPECT_LE(lags[k - 1] - lags[k], 2 * kMillisecond);
    EXPECT_LE(highest(lags, 200), kTarget + kMillisecond);
    EXPECT_GE(lowest(lags, 0), kTarget);
}

TEST(RenderLag, BurstsKeepEvenTheEarliestCallbackOnTarget) {
    // A converting driver: two buffers back to back, then a pause of two periods.
    auto lags = run(2000, [](int k) { return (k / 2) * 2 * kBuffer + (k % 2) * kBuffer / 20; });
    EXPECT_GE(lowest(lags, 10), kTarget - kMillisecond / 4);
    EXPECT_LE(highest(lags, 1000), kTarget + kBuffer + kMillisecond);
}

}  // namespace
}  // namespace platform
