#pragma once
// The DOS and BIOS services the game uses: the keyboard read that does not wait, the text
// screen, memory allocation, and files on drive C: (a folder of the host).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kits/Console.h"
#include "platform/kits/DataDirectory.h"
#include "platform/machine/Machine.h"

namespace platform {

// DOS error codes the game can meet.
enum DosError : int16_t {
    kDosOk = 0,
    kDosFileNotFound = 2,
    kDosPathNotFound = 3,
    kDosAccessDenied = 5,
    kDosWriteFault = 29,
    kDosReadFault = 30,
    kDosDiskFull = 39,
};

class Dos {
public:
    Dos(Machine& machine, Console& console, Trace& trace, const Frame& frame,
        std::filesystem::path driveC);

    // BIOS keyboard: the next key without waiting, or "" (one pass of a polling loop: 0.5 ms).
    std::string readKey();
    KeyBuffer& keyBuffer() { return keys_; }
    // DOS's time of day: hundredths of a second since midnight.
    uint32_t timeOfDay() { return console_.timeOfDay(); }

    // The text screen (80 x 25), mirrored by the host to standard output.
    void print(std::string_view line);  // one line, as a Pascal writeln
    void clearScreen();

    // Conventional memory.
    uint32_t allocate(uint32_t bytes) { return machine_.allocate(bytes); }
    void releaseAll() { machine_.releaseAll(); }
    uint8_t* memory() { return machine_.memory(); }

    // Files on drive C:, named as DOS names them ("c:\dir\file.ext", any case).
    // A whole file into bytes. Missing file in an existing directory: kDosFileNotFound, or, with
    // createIfMissing, an empty file is made and read. Missing directory: kDosPathNotFound.
    int16_t readFile(std::string_view dosPath, std::vector<uint8_t>& bytes, bool createIfMissing);
    // Whether the file's directory exists (a missing one is kDosPathNotFound).
    int16_t checkDirectory(std::string_view dosPath);
    // Puts bytes in the place of the file, all or nothing: written to a temporary file in the
    // same directory, flushed to the disk, then renamed over the old one. An interrupted save
    // leaves the old file as it was.
    int16_t replaceFile(std::string_view dosPath, const std::vector<uint8_t>& bytes);
    // For tests of interrupted and failing saves: called before each step of replaceFile
    // ("create", "write", "fsync", "close", "rename", "dirsync"). A nonzero answer is an errno
    // that the step then fails with, as the host would have; the hook may also end the process
    // there. No hook: the steps simply run.
    using FaultHook = std::function<int(const char* step)>;
    void setFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }
    int16_t makeDirectory(std::string_view dosPath);  // kDosAccessDenied when it exists
    // The host path of a DOS path, each name matched without regard to case; empty when the
    // path is not one of drive C: or steps outside it ("..").
    std::filesystem::path hostPath(std::string_view dosPath) const;

private:
    Machine& machine_;
    Console& console_;
    Trace& trace_;
    const Frame& frame_;
    std::filesystem::path driveC_;
    KeyBuffer keys_;
    FaultHook faultHook_;
};

// How the key script and the trace write a key: "a", "<esc>", "<left>", "<f1>", "<lt>".
std::string keyName(const std::string& key);

}  // namespace platform
