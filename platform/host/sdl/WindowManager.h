#pragma once
// Whether a window manager looks after the window. Fullscreen on X11 is a request to the window
// manager; with none running the request goes unanswered while SDL believes it was granted.
struct SDL_Window;

namespace platform {

// False only where the window system is X11 and no EWMH window manager has announced itself on
// the root window (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRunning(SDL_Window* window);

}  // namespace platform

namespace platform {

// Whether the window system may have something for the window: false only when, on X11, nothing
// is queued in Xlib and nothing waits on the connection, so asking SDL to pump (several reads
// of the socket) can be left out. True wherever that cannot be told.
class EventGate {
public:
    explicit EventGate(SDL_Window* window);
    bool mayHaveEvents() const;

private:
    void* display_ = nullptr;  // the X connection, when there is one
    int fd_ = -1;
};

}  // namespace platform
