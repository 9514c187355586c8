// The saved game: any bytes as "c:\vellicor\kestrium\save.gam", loaded by the game's own load
// action, then played on with what was loaded: both views, the panel, moves, sound toggles, a
// save over the same file and a load again.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include "fuzz/targets/FuzzTargets.h"
#include "fuzz/targets/Support.h"
#include "platform/kits/Pcx.h"
#include "space4/SaveGameFile.h"
#include "tests/harness/GameHarness.h"

namespace fuzzing {

namespace {

namespace fs = std::filesystem;

// Answers the load, looks at the loaded game in both views, flies a little, toggles the sound,
// saves and loads again.
constexpr const char* kPlayScript =
    "y <space> <right> <down> <space> <left> <up> 3 <space> 3 <space> <right*3> 2 y <space> 1 y <space> "
    "<down> <space> <up>";

// The game's data folder with every picture made 8 x 8 (its palette kept): what is tried here is
// the loaded values, and a full-screen picture decoded at every change of view would take
// nearly all of the time.
fs::path smallPictureDataDir() {
    const fs::path folder = scratchDir() / "savegame-data";
    fs::create_directories(folder);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dataDir(), ec)) {
        if (!entry.is_regular_file()) continue;
        const fs::path to = folder / entry.path().filename();
        const std::vector<uint8_t> bytes = readFile(entry.path());
        auto picture = platform::pcx::decode(bytes);
        if (!picture) {
            fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing, ec);
            continue;
        }
        platform::pcx::Image small;
        small.width = small.height = 8;
        small.palette = picture->palette;
        small.pixels.resize(64);
        for (size_t i = 0; i < 64; ++i)
            small.pixels[i] = picture->pixels[(i / 8) * size_t(picture->width) + i % 8];
        writeFile(to, platform::pcx::encode(small));
    }
    return folder;
}

bool isRecordValueByte(size_t i) {
    using F = space4::SaveGameFile;
    return i < F::kRecords * F::kRecordSize && i % F::kRecordSize < 2;
}

// The saved game loaded and played on; trace, when given, gets what the game did.
void playSavedGame(Bytes bytes, std::vector<std::string>* trace) {
    static const fs::path driveC = scratchDir() / "drive_c";
    const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
    fs::create_directories(file.parent_path());
    writeFile(file, bytes);

    SharedMachine shared;  // reset when the game is gone
    testing_support::HarnessOptions options;
    static const fs::path data = smallPictureDataDir();
    options.dataDir = data;
    options.driveC = driveC;
    options.seed = 1;
    options.machine = &*shared;
    static std::optional<platform::Pc> pcSlot;
    options.pcSlot = &pcSlot;
    testing_support::GameHarness h(kPlayScript, options);
    h.prepareShipView();
    const std::string how = h.run([](space4::Game& g) {
        g.loadGamePrompt();
        g.navigationLoop();
    });
    if (std::getenv("SPACE4_FUZZ_TRACE"))  // to see what an input made the game do
        for (const std::string& line : h.lines) std::fprintf(stderr, "%s\n", line.c_str());
    if (trace) {
        *trace = h.lines;
        trace->push_back("time " + std::to_string(h.pc->machine.now()));
    }
    // The keys run out in the game, or an ending the loaded values led to was reached.
    FUZZ_CHECK(how == "script" || how == "playagain" || how == "lose" || how == "win" || how == "quit");
    const space4::GameState& s = h.game->state;
    FUZZ_CHECK(s.mapView == 0 || s.mapView == 1);

    // A save puts the thirteen values in and keeps every other byte of the old file; a file
    // that was not saved over is as it was.
    const std::vector<uint8_t> after = readFile(file);
    const bool saved =
        h.has(testing_support::GameHarness::textLine(25, 355, 252, 240, "GAME SAVED.         "));
    if (!saved) {
        FUZZ_CHECK(std::equal(after.begin(), after.end(), bytes.begin(), bytes.end()));
        return;
    }
    FUZZ_CHECK(after.size() == std::max(bytes.size(), space4::SaveGameFile::kWrittenLength));
    for (size_t i = 0; i < after.size(); ++i)
        if (!isRecordValueByte(i)) FUZZ_CHECK(after[i] == (i < bytes.size() ? bytes[i] : 0));
}

}  // namespace

void fuzzSaveGame(Bytes bytes) { playSavedGame(bytes, nullptr); }

std::vector<std::string> savedGameTrace(Bytes bytes) {
    std::vector<std::string> trace;
    playSavedGame(bytes, &trace);
    return trace;
}

}  // namespace fuzzing
