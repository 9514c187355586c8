#include "platform/host/sdl/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#if SPACE4_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

bool windowManagerRunning(SDL_Window* window) {
#if SPACE4_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;  // no client ever named the atom: no EWMH manager
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data);
    const bool announced = status == Success && type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return announced;
#else
    (void)window;
    return true;
#endif
}

EventGate::EventGate(SDL_Window* window) {
#if SPACE4_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        display_ = info.info.x11.display;
        fd_ = ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
}

bool EventGate::mayHaveEvents() const {
#if SPACE4_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
    if (!display_) return true;
    if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) != 0;  // readable, or an error SDL should see
#else
    return true;
#endif
}

}  // namespace platform
