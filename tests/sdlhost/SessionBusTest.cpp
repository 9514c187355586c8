/*
 * Calls noSessionBusAutolaunch under four environments and checks DBUS_SESSION_BUS_ADDRESS
 * afterwards. An address already set must survive, a "bus" file in the runtime folder must leave
 * the variable unset, and otherwise it becomes "disabled:". Both variables are process-wide, so
 * they are saved before the first case and restored after the last.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/host/sdl/SessionBus.h"

namespace platform {
namespace {

void setOrClear(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
}

std::optional<std::string> saved(const char* name) {
    // Null from getenv becomes nullopt, which setOrClear later turns back into an unset variable.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(SessionBus, OnlyABusThatCannotBeFoundIsNotStarted) {
    const auto address = saved("DBUS_SESSION_BUS_ADDRESS"), runtimeDir = saved("XDG_RUNTIME_DIR");
    // A folder named after the process id, so parallel runs don't share it.
    const auto runtime = std::filesystem::temp_directory_path() / ("space4-bus-" + std::to_string(getpid()));
    std::filesystem::create_directories(runtime / "with");
    std::ofstream(runtime / "with" / "bus") << "";  // stands for the user's bus socket
    std::filesystem::create_directories(runtime / "without");
    struct Case {
        const char* what;
        std::optional<std::string> address, runtimeDir;
        // The expected address; nullopt when it must remain unset.
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"an address given", "unix:path=/run/user/1000/bus", std::nullopt, "unix:path=/run/user/1000/bus"},
        {"the user's bus in the runtime folder", std::nullopt, (runtime / "with").string(), std::nullopt},
        {"no bus in the runtime folder", std::nullopt, (runtime / "without").string(), "disabled:"},
        {"no runtime folder", std::nullopt, std::nullopt, "disabled:"},
    };
    for (const Case& c : cases) {
        // Both variables are written for each case, so nothing the previous call set, such as
        // "disabled:", carries over.
        setOrClear("DBUS_SESSION_BUS_ADDRESS", c.address);
        setOrClear("XDG_RUNTIME_DIR", c.runtimeDir);
        noSessionBusAutolaunch();
        EXPECT_EQ(saved("DBUS_SESSION_BUS_ADDRESS"), c.after) << c.what;
    }
    // Reached even after a mismatch, because EXPECT_EQ lets the test go on.
    setOrClear("DBUS_SESSION_BUS_ADDRESS", address);
    setOrClear("XDG_RUNTIME_DIR", runtimeDir);
    std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace platform
