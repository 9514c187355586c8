/*
 * Asks Xlib directly about the desktop and the event queue, on the connection that x11Window()
 * finds under the SDL window. Where there is no X11 window, whether by build or by the video
 * driver in use, both questions are answered true. EventGate looks the connection up once, when it
 * is made, and keeps it for its later polls.
 */
#include "platform/host/sdl/WindowManager.h"

#include <SDL.h>

#include "platform/host/sdl/X11Window.h"
#if SPACE4_HAVE_X11
#include <X11/Xatom.h>
#include <poll.h>
#endif

namespace platform {

bool windowManagerRunning(SDL_Window* window) {
#if SPACE4_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
    const std::optional<X11Window> x = x11Window(window);
    if (!x) return true;
    Display* display = x->display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;  // no client ever named the atom: no EWMH manager
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data);
    // A root window without the property also gives Success, but with type None and no items, so
    // the status alone does not tell.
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
    if (const std::optional<X11Window> x = x11Window(window)) {
        display_ = x->display;
        fd_ = ConnectionNumber(x->display);
    }
#else
    (void)window;
#endif
}

bool EventGate::mayHaveEvents() const {
#if SPACE4_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
    if (!display_) return true;
    // QueuedAlready counts without reading the socket. It has to be asked as well as poll():
    // events Xlib has already read leave nothing on the connection to find.
    if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) != 0;  // readable, or an error SDL should see
#else
    return true;
#endif
}

}  // namespace platform
