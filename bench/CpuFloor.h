#pragma once
// The floor under the window's CPU figures: the least a program costs that does what the game's
// window must do on a screen, written as plainly as SDL allows. It waits for events in a window
// of the game's size (drawn on the window's surface, as the game draws without a graphics
// processor); with `sound`, an audio device at the chip's rate and buffer writes silence; with
// `tune`, the device plays a tune of the game instead, the chip's output as the project's own
// chip renders it from the writes the game's sequencer makes (and nothing else: no mixing, no
// volume); with `box`, a 4x4 box of the picture (8x8 window pixels) changes colour 30 times a
// second, as the galactic map's ship marker does.
#include <SDL.h>

#include <cstring>
#include <string>

#include "bench/TuneWrites.h"
#include "platform/chips/Opl2.h"

namespace cpu_floor {

inline void SDLCALL silence(void*, Uint8* stream, int len) { std::memset(stream, 0, size_t(len)); }

// A tune's writes played into the chip at their samples, from a given sample on.
struct TunePlayer {
    tune_writes::Tune tune;
    chips::Opl2 chip;
    size_t next = 0;     // the next write to make
    int64_t sample = 0;  // of the next output sample
};

inline void SDLCALL playTune(void* self, Uint8* stream, int len) {
    auto& p = *static_cast<TunePlayer*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    for (size_t left = size_t(len) / sizeof(int16_t); left > 0;) {
        while (p.next < p.tune.writes.size() && p.tune.writes[p.next].sample <= p.sample) {
            p.chip.write(p.tune.writes[p.next].reg, p.tune.writes[p.next].value);
            ++p.next;
        }
        const int64_t until = p.next < p.tune.writes.size() ? p.tune.writes[p.next].sample : INT64_MAX;
        const size_t run = size_t(std::min<int64_t>(int64_t(left), until - p.sample));
        p.chip.generate(out, run);
        out += run;
        left -= run;
        p.sample += int64_t(run);
    }
}

// mode: "window", "sound", "box" or "sound+box"; "tune" in place of "sound" plays the tune file
// given from `fromSeconds` into it (its writes before then are made at once). Runs until the
// window is closed or the process is told to end (SDL turns SIGTERM into a quit event).
inline int run(const std::string& mode, const std::string& tuneFile = {}, double fromSeconds = 0) {
    const bool tune = mode.find("tune") != std::string::npos, box = mode.find("box") != std::string::npos;
    const bool sound = tune || mode.find("sound") != std::string::npos;
    TunePlayer player;
    if (tune) {
        player.tune = tune_writes::play(tuneFile);
        if (player.tune.writes.empty()) return 2;
        player.sample = int64_t(fromSeconds * chips::Opl2::kSampleRate);
        for (; player.next < player.tune.writes.size() &&
               player.tune.writes[player.next].sample <= player.sample;
             ++player.next)
            player.chip.write(player.tune.writes[player.next].reg, player.tune.writes[player.next].value);
    }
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
        want.callback = tune ? &playTune : &silence;
        want.userdata = &player;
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
        SDL_FillRect(surface, &marker,
                     lit ? SDL_MapRGB(surface->format, 255, 255, 0) : SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurfaceRects(window, &marker, 1);
    }
    if (device) SDL_CloseAudioDevice(device);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace cpu_floor
