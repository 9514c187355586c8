#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/host/sdl/QuietStart.h"

namespace platform {
namespace {

// Copies the text, since a later setenv may invalidate getenv's pointer. An unset variable gives
// nullopt, distinct from an empty one.
std::optional<std::string> saved(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Undoes what saved() recorded, unset included.
void setOrClear(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
}

TEST(QuietStart, WhatThePlayerSetOrKeepsIsNeverLeftOut) {
    // The process id keeps test processes running at once out of each other's folders.
    const auto folders =
        std::filesystem::temp_directory_path() / ("space4-quiet-" + std::to_string(getpid()));
    std::filesystem::create_directories(folders / "kept");
    // The temporary stream closes at the end of the statement, leaving an empty file in place
    // before the cases run.
    std::ofstream(folders / "kept" / "bus") << "";  // stands for the user's bus socket
    std::ofstream(folders / "kept" / ".XCompose") << "include \"%L\"\n";
    std::filesystem::create_directories(folders / "empty");
    const std::string kept = (folders / "kept").string(), empty = (folders / "empty").string();
    struct Case {
        const char* what;
        void (*leaveOut)();
        const char *variable, *folderVariable;
        std::optional<std::string> value, folder, after;
    };
    const Case cases[] = {
        {"a bus address given", noSessionBusAutolaunch, "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
         "unix:path=/run/user/1000/bus", empty, "unix:path=/run/user/1000/bus"},
        {"the user's bus", noSessionBusAutolaunch, "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
         std::nullopt, kept, std::nullopt},
        {"no bus", noSessionBusAutolaunch, "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", std::nullopt, empty,
         "disabled:"},
        {"no runtime folder", noSessionBusAutolaunch, "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
         std::nullopt, std::nullopt, "disabled:"},
        {"a compose table named", skipComposeTable, "XCOMPOSEFILE", "HOME", "/etc/my-compose", empty,
         "/etc/my-compose"},
        {"a compose table at home", skipComposeTable, "XCOMPOSEFILE", "HOME", std::nullopt, kept,
         std::nullopt},
        {"no compose table chosen", skipComposeTable, "XCOMPOSEFILE", "HOME", std::nullopt, empty,
         "/dev/null"},
    };
    for (const Case& c : cases) {
        const auto value = saved(c.variable), folder = saved(c.folderVariable);
        setOrClear(c.variable, c.value);
        setOrClear(c.folderVariable, c.folder);
        c.leaveOut();
        // EXPECT rather than ASSERT, so a mismatch still reaches the two restoring lines below.
        EXPECT_EQ(saved(c.variable), c.after) << c.what;
        setOrClear(c.variable, value);
        setOrClear(c.folderVariable, folder);
    }
    std::filesystem::remove_all(folders);
}

}  // namespace
}  // namespace platform
