#include "platform/host/sdl/QuietStart.h"

#include <cstdlib>
#include <filesystem>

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

}  // namespace platform
