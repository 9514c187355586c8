#pragma once
// The floor under the window's CPU figures: the least a program costs that does what the game's
// window must do on a screen, written as plainly as SDL allows. It waits for events in a window
// of the game's size (drawn on the window's surface, as the game draws without a graphics
// processor); with `sound`, an audio device at the chip's rate and buffer writes silence; with
// `box`, a 4x4 box of the picture (8x8 window pixels) changes colour 30 times a second, as the
// galactic map's ship marker does.
#include <SDL.h>

#include <cstring>
#include <string>

namespace cpu_floor {

inline void SDLCALL silence(void*, Uint8* stream, int len) { std::memset(stream, 0, size_t(len)); }

// mode: "window", "sound", "box" or "sound+box". Runs until the window is closed or the process
// is told to end (SDL turns SIGTERM into a quit event).
inline int run(const std::string& mode) {
    const bool sound = mode.find("sound") != std::string::npos, box = mode.find("box") != std::string::npos;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | (sound ? SDL_INIT_AUDIO : 0)) != 0) return 2;
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 1280, 960, 0);
    if (!window) return 2;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return 2;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
    SDL_AudioDeviceID device = 0;
    if (sound) {
        SDL_AudioSpec want{}, got{};
        want.freq = 49716;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &silence;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (device == 0) return 2;
        SDL_PauseAudioDevice(device, 0);
    }
    const Uint32 period = 1000 / 30;
    Uint32 next = SDL_GetTicks() + period;
    bool lit = false;
    for (;;) {
        SDL_Event event;
        const int wait = box ? int(next - SDL_GetTicks()) : -1;
        const bool got = box ? (wait > 0 && SDL_WaitEventTimeout(&event, wait)) : SDL_WaitEvent(&event);
        if (got) {
            if (event.type == SDL_QUIT) break;
            continue;
        }
        if (!box || SDL_TICKS_PASSED(SDL_GetTicks(), next) == SDL_FALSE) continue;
        next += period;
        lit = !lit;
        SDL_Rect marker{640, 480, 8, 8};
        SDL_FillRect(surface, &marker, lit ? SDL_MapRGB(surface->format, 255, 255, 0) : SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurfaceRects(window, &marker, 1);
    }
    if (device) SDL_CloseAudioDevice(device);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace cpu_floor
