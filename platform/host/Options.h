#pragma once
// The command line of space4, shared by the windowed and the headless host.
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
    std::filesystem::path dataDir, driveC;
    uint16_t sbPort = 0x220;
    int sbIrq = 7;
};

// False with a message for an unknown option or a bad value.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
std::string helpText();

// The data folder built or installed beside the program; the drive C: folder of the user.
std::filesystem::path defaultDataDir(const char* argv0);
std::filesystem::path defaultDriveC();

}  // namespace platform
