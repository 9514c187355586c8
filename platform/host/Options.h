#pragma once
// The command line of space4 and the player's config file, read by the rows of settingTable():
// every setting the config file may hold is also an option, and the command line wins over it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/KeyRepeat.h"

namespace platform {

// The values of a run. Fields start empty; parseOptions gives each its default from the table.
struct Options {
    bool headless = false;
    bool realtime = false;
    bool nosound = false;
    bool fullscreen = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> keys;      // --keys SCRIPT
    std::optional<std::string> keysFile;  // --keys-file FILE
    std::string trace, state, screenshot, audioOut;
    std::string record;  // --record FILE: everything the run reads from outside
    std::string replay;  // --replay FILE: the window plays a recording first
    std::optional<uint32_t> seed;
    std::filesystem::path dataDir, driveC;    // dataDir: as given on the command line
    std::filesystem::path configuredDataDir;  // the config file's `data`; empty: not set
    uint16_t sbPort = 0;
    int sbIrq = 0;

    // Player settings (the config file's, or options).
    int volume = 0;               // 0..100
    bool integerScaling = false;  // false: the largest 4:3 picture that fits
    bool smooth = false;          // false: sharp pixels
    bool pauseOnFocusLoss = false;
    KeyRepeat keyRepeat = KeyRepeat::Dos;
    bool speech = false;               // the narrator speaks what the screen shows
    int speechRate = 0;                // -100 (slowest) .. 0 (the voice's own) .. 100 (fastest)
    std::string speechOut;             // --speech-out FILE: headless, the narrator's transcript
    std::filesystem::path configFile;  // the file that was read; empty: none

    // The settings given on the command line or in the config file, by name.
    std::vector<std::string_view> given;
    bool isGiven(std::string_view name) const;
};

// False with a message (for the usage error) for an unknown option, a bad value or a config
// file that cannot be read. The windowed game reads defaultConfigFile() (made with the defaults
// when missing) unless --config names another; the headless host reads one only with --config.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
// The table's defaults alone: what a run given nothing gets.
Options defaultOptions();
std::string helpText();

// $XDG_CONFIG_HOME/space4/space4.ini, falling back to ~/.config/space4/space4.ini.
std::filesystem::path defaultConfigFile();
// The config file with every setting at its default, each explained.
std::string defaultConfigText();
// Writes defaultConfigText() to path; false on failure.
bool writeDefaultConfig(const std::filesystem::path& path, std::string* error = nullptr);

// The drive C: folder of the user.
std::filesystem::path defaultDriveC();

}  // namespace platform
