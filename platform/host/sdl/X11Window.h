#pragma once
// The X11 connection and window under an SDL window, for the few things SDL does not ask of the
// X server itself. Only where the program is built for X11.
#if SPACE4_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <optional>

namespace platform {

struct X11Window {
    Display* display;
    Window window;
};

// Empty when the window is not on X11 (another video driver was chosen at run time).
inline std::optional<X11Window> x11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

}  // namespace platform
#endif
