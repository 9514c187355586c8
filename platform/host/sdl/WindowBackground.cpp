#include "platform/host/sdl/WindowBackground.h"

#include <SDL.h>

#include "platform/host/sdl/X11Window.h"

namespace platform {

bool keepBackgroundBlack(SDL_Window* window) {
#if SPACE4_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
    const std::optional<X11Window> x = x11Window(window);
    if (!x) return false;
    // SDL makes its windows with no background (the server leaves whatever was on the screen);
    // pixel 0 is black in the true-colour visuals SDL chooses.
    XSetWindowBackground(x->display, x->window, 0);
    return true;
#else
    (void)window;
    return false;
#endif
}

}  // namespace platform
