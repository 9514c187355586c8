#pragma once
// The command line of space4 and the player's config file, read from one definition: every
// setting of the config file is also an option, and the command line wins over the file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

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
    std::string record;                   // --record FILE: everything the run reads from outside
    std::string replay;                   // --replay FILE: the window plays a recording first
    std::optional<uint32_t> seed;
    std::filesystem::path dataDir, driveC;  // dataDir: as given on the command line
    std::filesystem::path configuredDataDir;  // the config file's `data`; empty: not set
    uint16_t sbPort = 0x220;
    int sbIrq = 7;

    // Player settings (the config file's, or options).
    std::optional<int> volume;            // 0..100; none: the window's default, headless unity
    bool integerScaling = true;           // false: the largest 4:3 picture that fits
    bool smooth = false;                  // false: sharp pixels
    bool pauseOnFocusLoss = false;
    std::string keyRepeat = "dos";        // dos, steady or desktop (see Typematic.h)
    std::filesystem::path configFile;     // the file that was read; empty: none
};

// False with a message (for the usage error) for an unknown option, a bad value or a config
// file that cannot be read. The windowed game reads defaultConfigFile() (made with the defaults
// when missing) unless --config names another; the headless host reads one only with --config.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
std::string helpText();

// $XDG_CONFIG_HOME/space4/space4.ini, falling back to ~/.config/space4/space4.ini.
std::filesystem::path defaultConfigFile();
// Writes the config file with every setting at its default, each explained; false on failure.
bool writeDefaultConfig(const std::filesystem::path& path, std::string* error = nullptr);

// The drive C: folder of the user.
std::filesystem::path defaultDriveC();

}  // namespace platform
