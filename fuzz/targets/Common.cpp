/*
 * Holds what the fuzz targets share: the check that throws, the data and scratch folders, one
 * machine on one clock, file helpers and the table of targets. The folders, clock and machine are
 * function-local statics, made on first use and kept for the process. A SharedMachine object
 * brackets one input: its constructor rewinds the clock, its destructor resets the machine and
 * rewinds again.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/targets/FuzzTargets.h"
#include "fuzz/targets/Support.h"

namespace fuzzing {

namespace {
std::filesystem::path& dataDirSetting() {
    // Empty until setDataDir is called, so that call must come before a target reads the folder.
    static std::filesystem::path dir;
    return dir;
}
}  // namespace

void check(bool ok, const char* what, const char* file, int line) {
    if (!ok) throw CheckFailed(std::string(file) + ":" + std::to_string(line) + ": " + what);
}

void setDataDir(std::filesystem::path dir) { dataDirSetting() = std::move(dir); }
const std::filesystem::path& dataDir() { return dataDirSetting(); }

const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        // The process id keeps fuzzers running side by side out of each other's files.
        auto p = std::filesystem::temp_directory_path() / ("space4-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDir(), ec);
        });
        return p;
    }();
    return dir;
}

namespace {

// A virtual clock that goes back to power-on between inputs.
class RewoundClock final : public platform::Clock {
public:
    platform::Nanos now() const override { return now_; }
    // Time only moves forward here: at 500, a sleep until 300 leaves 500.
    void sleepUntil(platform::Nanos t) override { now_ = std::max(now_, t); }
    void rewind() { now_ = 0; }

private:
    platform::Nanos now_ = 0;
};

RewoundClock& sharedClock() {
    static RewoundClock clock;
    return clock;
}

}  // namespace

platform::Machine& SharedMachine::machine() {
    // Taking the clock as its argument gets the clock built first, so it outlives the machine.
    static platform::Machine machine{sharedClock()};
    return machine;
}

SharedMachine::SharedMachine() { sharedClock().rewind(); }

// Power-on again for the next input: a machine built afresh is no different.
SharedMachine::~SharedMachine() {
    machine().reset();
    sharedClock().rewind();
}

void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // Truncating matters because targets rewrite one file: a shorter input must not keep the last
    // one's tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    // Opened at the end so that tellg gives the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<uint8_t> bytes(size_t(std::streamoff(in.tellg())));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

std::span<const Target> targetTable() {
    // Static, so the returned span stays valid after the call.
    static constexpr Target kTargetTable[] = {
        {"pcx", fuzzPcx},
        {"font", fuzzFont},
        {"mdi", fuzzMdi},
        {"voc", fuzzVoc},
        {"savegame", fuzzSaveGame},
        {"keyscript", fuzzKeyScript},
        {"recording", fuzzRecording},
    };
    return kTargetTable;
}

}  // namespace fuzzing
