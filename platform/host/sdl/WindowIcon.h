#pragma once
// The window's icon, from a PNG file.
#include <filesystem>

struct SDL_Window;

namespace platform {

// Sets the icon of window from the PNG at path; false (and the window keeps its default icon)
// when the file is missing or not a readable PNG.
bool setWindowIcon(SDL_Window* window, const std::filesystem::path& path);

}  // namespace platform
