#pragma once
// Where the 640x480 picture goes on the desktop and inside the window. Pure arithmetic, so it can
// be checked without a display.
namespace platform {

struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Viewport&) const = default;
};

// The largest whole-number multiple of 640x480 that fits the desktop's usable area (at least 1),
// so every screen pixel starts out as an exact square of window pixels.
int windowScale(int usableWidth, int usableHeight);

// The largest 4:3 rectangle that fits an output of the given size, centred, with black bars on
// the two sides that are left over (letterbox or pillarbox). Whole multiples come out exact.
Viewport letterbox(int outputWidth, int outputHeight);

// How the picture is fitted into the window.
enum class Scaling {
    Integer,  // the largest whole multiple of 640x480 that fits (the largest 4:3 fit below 1x)
    Fit,      // the largest 4:3 picture that fits
};
Viewport placePicture(int outputWidth, int outputHeight, Scaling scaling);

}  // namespace platform
