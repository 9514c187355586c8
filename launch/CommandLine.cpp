// The desktop program's start: its command line and config file read, its data folder found.
#include <cstdio>

#include "launch/Launch.h"
#include "platform/BuildConfig.h"
#include "platform/host/DataLookup.h"

namespace launch {

int main(int argc, char** argv, std::span<const HostRow> table) {
    // Taken first, so the time handed to run covers reading the options and finding the data.
    const auto launched = std::chrono::steady_clock::now();
    platform::Options options;
    std::string error;
    if (!platform::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "space4: %s\n", error.c_str());
        return 2;
    }
    // Help and version are answered before the data folder is looked for, so they work without the
    // game's data.
    if (options.help) {
        std::fputs(platform::helpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("space4 %s\n", SPACE4_VERSION);
        return 0;
    }
    const auto data = platform::findDataDir(options.dataDir, options.configuredDataDir, argv[0]);
    if (!data.folder) {
        std::fprintf(stderr, "space4: %s\n", platform::describeMissingData(data).c_str());
        return 1;
    }
    // The machine is later set up from options.dataDir, so the folder found replaces the one asked
    // for, before options is moved into run.
    options.dataDir = *data.folder;
    if (options.driveC.empty()) options.driveC = platform::defaultDriveC();
    return run(std::move(options), table, launched);
}

}  // namespace launch
