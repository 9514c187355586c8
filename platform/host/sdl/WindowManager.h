#pragma once
// Whether a window manager looks after the window. Fullscreen on X11 is a request to the window
// manager; with none running the request goes unanswered while SDL believes it was granted.
struct SDL_Window;

namespace platform {

// False only where the window system is X11 and no EWMH window manager has announced itself on
// the root window (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRunning(SDL_Window* window);

}  // namespace platform
