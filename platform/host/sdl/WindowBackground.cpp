#include "platform/host/sdl/WindowBackground.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if SPACE4_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform {

bool keepBackgroundBlack(SDL_Window* window) {
#if SPACE4_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // SDL makes its windows with no background (the server leaves whatever was on the screen);
    // pixel 0 is black in the true-colour visuals SDL chooses.
    XSetWindowBackground(info.info.x11.display, info.info.x11.window, 0);
    return true;
#else
    (void)window;
    return false;
#endif
}

}  // namespace platform
