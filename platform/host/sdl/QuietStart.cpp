#include "platform/host/sdl/QuietStart.h"

#include <SDL.h>

#ifdef __linux__
#include <dlfcn.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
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

std::mutex alsaMutex;
std::string alsaLast;  // guarded by alsaMutex: ALSA may report from the audio thread too

// ALSA's error handler: the source position of the report, the error number, then a printf format.
[[maybe_unused]] void keepAlsaReport(const char*, int, const char*, int, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard lock(alsaMutex);
    alsaLast = text;
}

}  // namespace

// An address of no known transport: libdbus gives up at once, without a fork.
void noSessionBusAutolaunch() {
    setUnlessChosen("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "bus", "disabled:");
}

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

void keepAlsaReports() {
    {
        std::lock_guard lock(alsaMutex);
        alsaLast.clear();
    }
#ifdef __linux__
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // The name SDL opens, so that it finds the same library with the handler in place; never
    // closed, so that the handler outlives SDL's own use of the library.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
        set(&keepAlsaReport);
#endif
}

std::string lastAlsaReport() {
    std::lock_guard lock(alsaMutex);
    return alsaLast;
}

}  // namespace platform
