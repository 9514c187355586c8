// space4 in the browser. The page (web/page.js) loads the data files and drive C: before this
// starts; its address stands for the command line:
//   ?seed=N      fixes the random generator, as --seed does
//   &keys=SCRIPT types a key script (the headless host's language and typist) before the player
//                gets the keyboard, on a drive C: of its own that is thrown away
//   &nosound=1   takes the sound card out, as --nosound does
#include "launch/Launch.h"
#include "platform/host/Settings.h"
#include "platform/host/web/PageBridge.h"
#include "platform/host/web/WebHost.h"

namespace {

const launch::HostRow kHostTable[] = {
    {"page", nullptr, platform::makeWebHost},
};

// Where the page puts the data files and mounts drive C: (web/page.js says the same).
constexpr const char* kDataDir = "/data";
constexpr const char* kDriveC = "/drive_c";

}  // namespace

int main() {
    platform::Options options = platform::defaultOptions();
    if (const auto seed = platform::page::parameter("seed")) {
        const platform::Setting& row = *platform::findSetting("seed");
        std::string error;
        const auto value = platform::parseSetting(row, *seed, platform::Origin::ConfigFile, &error);
        if (!value) {
            platform::page::tell("The page's address: " + error + ".");
            return 2;
        }
        row.store(options, *value, platform::Origin::CommandLine);
    }
    options.keys = platform::page::keyScript();  // the address's keys=, or the page's own
    options.nosound = platform::page::parameter("nosound") == "1";
    options.dataDir = kDataDir;
    options.driveC = kDriveC;
    return launch::run(std::move(options), kHostTable);
}
