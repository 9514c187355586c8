#include <gtest/gtest.h>

#include "platform/host/sdl/WindowFit.h"

namespace platform {
namespace {

TEST(WindowFit, TheWindowTakesTheLargestWholeScaleThatFits) {
    EXPECT_EQ(windowScale(1920, 1050), 2);  // 1280x960; 3x would need 1440 rows
    EXPECT_EQ(windowScale(2560, 1400), 2);  // the height decides
    EXPECT_EQ(windowScale(3840, 2110), 4);
    EXPECT_EQ(windowScale(1280, 960), 2);  // an exact fit counts
    EXPECT_EQ(windowScale(1279, 960), 1);
    EXPECT_EQ(windowScale(800, 400), 1);  // never below 1, even if it overhangs
    EXPECT_EQ(windowScale(0, 0), 1);
}

TEST(WindowFit, LetterboxKeepsFourByThreeCentred) {
    EXPECT_EQ(letterbox(1280, 960), (Viewport{0, 0, 1280, 960}));
    EXPECT_EQ(letterbox(1920, 1080), (Viewport{240, 0, 1440, 1080}));  // bars left and right
    EXPECT_EQ(letterbox(640, 600), (Viewport{0, 60, 640, 480}));       // bars above and below
    EXPECT_EQ(letterbox(1366, 768), (Viewport{171, 0, 1024, 768}));
    EXPECT_EQ(letterbox(643, 481), (Viewport{1, 0, 641, 481}));  // rounded, still inside
    EXPECT_EQ(letterbox(0, 480), Viewport{});                    // minimised
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(WindowFit, IntegerScalingTakesWholeStepsAndFitsBelowOne) {
    struct Case {
        int w, h;
        Scaling scaling;
        Viewport want;
    };
    const Case cases[] = {
        {1920, 1080, Scaling::Integer, {320, 60, 1280, 960}},
        {1920, 1080, Scaling::Fit, {240, 0, 1440, 1080}},
        {1280, 960, Scaling::Integer, {0, 0, 1280, 960}},
        {1279, 960, Scaling::Integer, {319, 240, 640, 480}},
        {600, 480, Scaling::Integer, {0, 15, 600, 450}},  // smaller than 1x: the 4:3 fit
        {0, 0, Scaling::Integer, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(placePicture(c.w, c.h, c.scaling), c.want) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace platform
