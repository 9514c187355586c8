#include "platform/host/sdl/SessionBus.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

void noSessionBusAutolaunch() {
#ifdef __unix__
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec)) return;
    }
    // An address of no known transport: libdbus gives up at once, without a fork.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
#endif
}

}  // namespace platform
