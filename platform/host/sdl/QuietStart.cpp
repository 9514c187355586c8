#include "platform/host/sdl/QuietStart.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {

namespace {

// Sets variable to value unless it is set already or the file in the folder another variable
// names (the player's own choice) exists.
void setUnlessChosen(const char* variable, const char* folderVariable, const char* file, const char* value) {
#ifdef __unix__
    if (std::getenv(variable)) return;
    if (const char* folder = std::getenv(folderVariable); folder && *folder) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(folder) / file, ec)) return;
    }
    setenv(variable, value, 0);
#else
    (void)variable, (void)folderVariable, (void)file, (void)value;
#endif
}

}  // namespace

// An address of no known transport: libdbus gives up at once, without a fork.
void noSessionBusAutolaunch() { setUnlessChosen("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "bus", "disabled:"); }

void skipComposeTable() { setUnlessChosen("XCOMPOSEFILE", "HOME", ".XCompose", "/dev/null"); }

void skipUnreachableWayland() {
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return;
    const char* display = SDL_getenv("WAYLAND_DISPLAY");  // a name in the runtime folder, or a path
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    if (SDL_getenv("WAYLAND_SOCKET") || (display && display[0] == '/') || (runtime && *runtime)) return;
    // The others in SDL's own order: it tries a list given it as it tries its own.
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (SDL_strcasecmp(driver, "wayland") == 0) continue;
        if (!others.empty()) others += ',';
        others += driver;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

}  // namespace platform
