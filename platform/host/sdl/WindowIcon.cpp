#include "platform/host/sdl/WindowIcon.h"

#include <SDL.h>
#include <png.h>

#include <vector>

#include "platform/host/sdl/SdlHandles.h"

namespace platform {

bool setWindowIcon(SDL_Window* window, const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    // An icon is small; anything larger than 1024x1024 is not one.
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    const SdlSurfacePtr icon(SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), int(image.width), int(image.height), 32, int(PNG_IMAGE_ROW_STRIDE(image)), SDL_PIXELFORMAT_RGBA32));
    if (!icon) return false;
    SDL_SetWindowIcon(window, icon.get());  // SDL keeps its own copy
    return true;
}

}  // namespace platform
