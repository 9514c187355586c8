#pragma once
// The readers of outside bytes, each behind one entry that takes any bytes whatever. The
// libFuzzer programs call them, and so does the regression test (built by the normal compiler)
// with every seed and every saved crash, so that a fault once found stays fixed.
//
// An entry returns normally or throws CheckFailed when a reader broke one of its promises
// (a round trip that does not come back, a state the game never allows); the sanitizers catch
// the rest.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

using Bytes = std::span<const uint8_t>;

struct CheckFailed : std::logic_error {
    using std::logic_error::logic_error;
};

// Throws CheckFailed with what and where.
void check(bool ok, const char* what, const char* file, int line);
#define FUZZ_CHECK(cond) ::fuzzing::check(static_cast<bool>(cond), #cond, __FILE__, __LINE__)

// The folder of the game's generated data files (pictures, font) that some targets stand on.
void setDataDir(std::filesystem::path dir);
const std::filesystem::path& dataDir();
// A folder of this process for files a target writes (a drive C:, a data folder).
const std::filesystem::path& scratchDir();

void fuzzPcx(Bytes bytes);        // the PCX codec, and the picture kit drawing the file
void fuzzFont(Bytes bytes);       // a .fnt installed, then texts drawn with it
void fuzzMdi(Bytes bytes);        // a tune through the sequencer, FM layer, chip and timer
void fuzzVoc(Bytes bytes);        // a voice file played through the DSP and DMA model
void fuzzSaveGame(Bytes bytes);   // the saved game loaded by the game, then played on
void fuzzKeyScript(Bytes bytes);  // the headless host's key script
void fuzzRecording(Bytes bytes);  // a recording of a game, written back and read again

// What an input made happen, line by line: each register write of the chip with its machine
// time and the sound of the first moments, for a tune; the game's trace and its machine time
// at the end, for a saved game. An input does the same whatever the process ran before it (the
// machine the targets share is reset between inputs), so that a finding replays from its one
// input alone. engineStartedOnce: the chip's engine takes the state its start leaves, made
// once in the process, as the fuzz target does; otherwise it takes the start's every write.
std::vector<std::string> tuneWrites(Bytes bytes, bool engineStartedOnce = true);
std::vector<std::string> savedGameTrace(Bytes bytes);

struct Target {
    const char* name;  // also the folder of its seeds and regressions
    void (*entry)(Bytes);
};
std::span<const Target> targetTable();

// Small hand-made inputs for a target, named; the fuzz runs start from these and the data
// folder's files.
struct Seed {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<Seed> seedsFor(std::string_view target);

}  // namespace fuzzing
