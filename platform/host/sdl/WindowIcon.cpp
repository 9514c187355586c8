#include "platform/host/sdl/WindowIcon.h"

#include <SDL.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/host/sdl/SdlHandles.h"

namespace platform {

bool setWindowIcon(SDL_Window* window, const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Read through a stream, which opens any name the system gives (on Windows a UTF-16 one, which
    // libpng's own open by narrow name would miss); libpng then reads the picture from memory.
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return false;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    image.format = PNG_FORMAT_RGBA;
    // An icon is small; anything larger than 1024x1024 is not one.
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    const SdlSurfacePtr icon(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), int(image.width), int(image.height), 32,
                                           int(PNG_IMAGE_ROW_STRIDE(image)), SDL_PIXELFORMAT_RGBA32));
    if (!icon) return false;
    SDL_SetWindowIcon(window, icon.get());  // SDL keeps its own copy
    return true;
}

}  // namespace platform
