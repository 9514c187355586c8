/*
 * Hands each SDL object to its own free call, and quits at destruction whatever subsystems start()
 * gathered in started_.
 */
#include "platform/host/sdl/SdlHandles.h"

#include <SDL.h>

namespace platform {

void SdlDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void SdlDeleter::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void SdlDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
void SdlDeleter::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

SdlSubsystems::~SdlSubsystems() {
    if (started_) SDL_QuitSubSystem(started_);
}

bool SdlSubsystems::start(uint32_t flags) {
    if (SDL_InitSubSystem(flags) != 0) return false;
    // Reached only on success, so a refused start adds nothing for the destructor to quit.
    started_ |= flags;
    return true;
}

}  // namespace platform
