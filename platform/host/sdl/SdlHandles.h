#pragma once
// SDL's objects owned the C++ way: each in a unique_ptr whose deleter is SDL's own free call,
// so a window half made (a renderer refused, no texture) is taken down in the right order.
#include <cstdint>
#include <memory>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform {

struct SdlDeleter {
    void operator()(SDL_Window* window) const;
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Texture* texture) const;
    void operator()(SDL_Surface* surface) const;
};

using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using SdlRendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;

// Subsystems of SDL (SDL_INIT_VIDEO, ...) started for as long as this lives: held before the
// objects made with them, so it is let go after they are.
class SdlSubsystems {
public:
    SdlSubsystems() = default;
    ~SdlSubsystems();
    SdlSubsystems(const SdlSubsystems&) = delete;
    SdlSubsystems& operator=(const SdlSubsystems&) = delete;
    // SDL_InitSubSystem: false (SDL_GetError says why) when they cannot be started.
    bool start(uint32_t flags);

private:
    uint32_t started_ = 0;
};

}  // namespace platform
