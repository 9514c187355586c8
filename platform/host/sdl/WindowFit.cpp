/*
 * Stateless integer arithmetic that sizes the 640x480 picture for a desktop or window;
 * placePicture counts whole multiples first and falls back on letterbox when none fits.
 */
#include "platform/host/sdl/WindowFit.h"

#include <algorithm>

#include "platform/kits/Console.h"

namespace platform {

int windowScale(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth / kScreenWidth, usableHeight / kScreenHeight));
}

Viewport letterbox(int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) return {};
    Viewport v;
    // Compare the aspects in integers: w / h against 640 / 480.
    if (int64_t(outputWidth) * kScreenHeight <= int64_t(outputHeight) * kScreenWidth) {
        v.w = outputWidth;  // narrower than 4:3: bars above and below
        // The 64-bit product cannot overflow, and adding half the divisor rounds to the nearest
        // pixel.
        v.h = int((int64_t(outputWidth) * kScreenHeight + kScreenWidth / 2) / kScreenWidth);
    } else {
        v.h = outputHeight;  // wider than 4:3: bars left and right
        // For 1366x768 this is (491520 + 240) / 480 = 1024, which leaves x at 171.
        v.w = int((int64_t(outputHeight) * kScreenWidth + kScreenHeight / 2) / kScreenHeight);
    }
    v.w = std::max(1, std::min(v.w, outputWidth));
    v.h = std::max(1, std::min(v.h, outputHeight));
    v.x = (outputWidth - v.w) / 2;
    v.y = (outputHeight - v.h) / 2;
    return v;
}

Viewport placePicture(int outputWidth, int outputHeight, Scaling scaling) {
    const int whole = std::min(outputWidth / kScreenWidth, outputHeight / kScreenHeight);
    // whole is 0 when either side is too small: 600x1000 gets 600x450 from letterbox, and an empty
    // output an empty viewport.
    if (scaling == Scaling::Fit || whole < 1) return letterbox(outputWidth, outputHeight);
    Viewport v{0, 0, kScreenWidth * whole, kScreenHeight * whole};
    v.x = (outputWidth - v.w) / 2;
    v.y = (outputHeight - v.h) / 2;
    return v;
}

}  // namespace platform
