#pragma once
// A window whose background the window system itself keeps black.
struct SDL_Window;

namespace platform {

// Makes the window system fill the window, and every part of it exposed later, with black before
// the program draws anything: a window just mapped shows black at once without a whole window's
// worth of black pixels being sent. False where that cannot be asked for (not X11); the program
// must then paint the window black itself.
bool keepBackgroundBlack(SDL_Window* window);

}  // namespace platform
