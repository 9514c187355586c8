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
    // Host conditions the DOS of the time never met, in codes past the range DOS uses.
    kDosReadOnlyFile = 100,  // the file has no write permission: DOS's read-only attribute
    kDosCannotRead = 101,    // the file is there but may not be read
    kDosNotAFile = 102,      // a named pipe, a device or a socket stands at the name
    kDosOutsideDrive = 103,  // the name leads, through a link, out of the drive C: folder
    kDosManyLinks = 104,     // the file has other names (hard links): it is not written in place
    kDosLinkLoop = 105,      // links on the way lead round in a loop (or too many links in a row)
    kDosLeadsNowhere = 106,  // a link on the way leads to a directory that does not exist
};

// Bytes to put at an offset of a file.
struct FilePatch {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;
};

class Dos {
public:
    Dos(Machine& machine, Console& console, Trace& trace, const Frame& frame, std::filesystem::path driveC);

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

    // Files on drive C:, named as DOS names them ("c:\dir\file.ext", any case). Nothing here
    // reads or writes outside the drive C: folder, whatever links stand inside it: a link is
    // followed only to a target inside the folder (kDosOutsideDrive otherwise, even when the
    // target does not exist); links in a loop are kDosLinkLoop, and a link to a directory that
    // is not there kDosLeadsNowhere. A link to a file not yet made, in a directory that is
    // there, is a file to be made there. A name that holds no regular file (a pipe, a device)
    // is refused at once with kDosNotAFile.
    //
    // The first `most` bytes of a file into bytes. Missing file in an existing directory:
    // kDosFileNotFound, or, with createIfMissing, an empty file is made and read. Missing
    // directory: kDosPathNotFound.
    int16_t readFile(std::string_view dosPath, std::vector<uint8_t>& bytes, bool createIfMissing,
                     size_t most);
    // Whether the file's directory exists (a missing one is kDosPathNotFound).
    int16_t checkDirectory(std::string_view dosPath);
    // Puts the patches into the file (a missing one is made; gaps read as zeros) and leaves every
    // other byte and its length as they were, at any length. All or nothing: the file is copied
    // with the patches into a temporary file of its own (a fresh name, made exclusively) in the
    // same directory, flushed to the disk and renamed over the old one, which keeps its
    // permission bits; games saving at the same moment each put a whole file in place. Only the
    // old file's data is copied (shared with it where the filesystem can), so its holes stay
    // holes and a save costs what the data costs. A directory that cannot be flushed after the
    // rename fails the save although the new file is in place: the disk did not confirm it.
    //
    // When the directory takes no new file but the file itself may be written, the patches are
    // written in place, as DOS does: in one write of the span from the first patch to the end of
    // the last, so that a process killed meanwhile leaves the old bytes or the new ones, never
    // a mix; on a failure the old bytes and length are put back. A file with other names (hard
    // links) is never written in place (kDosManyLinks): the write would reach all of them.
    // A file without write permission is kDosReadOnlyFile.
    int16_t patchFile(std::string_view dosPath, const std::vector<FilePatch>& patches);
    // For tests of interrupted and failing saves: called before each step of patchFile
    // ("create", "write", "fsync", "rename", "dirsync", "close"; in place "write" and "fsync").
    // A nonzero answer is an errno that the step then fails with, as the host would have; the
    // hook may also end the process there. No hook: the steps simply run.
    using FaultHook = std::function<int(const char* step)>;
    void setFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }
    // Where drive C: lives in memory and the host keeps a copy of it in lasting storage (the
    // browser's page), that copy, made once a save is in place. An errno when the copy failed;
    // the save then fails with it, as a disk that failed the write would have failed it, and the
    // player is told so instead of "saved". No hook: the folder is on the disk itself.
    using KeepHook = std::function<int()>;
    void setKeepHook(KeepHook hook) { keepHook_ = std::move(hook); }
    int16_t makeDirectory(std::string_view dosPath);  // kDosAccessDenied when it exists
    // The host path of a DOS path, each name matched without regard to case; empty when the
    // path is not one of drive C: or steps outside it ("..").
    std::filesystem::path hostPath(std::string_view dosPath) const;

private:
    struct Place;  // an opened directory inside drive C: and a name in it
    int16_t openPlace(std::string_view dosPath, Place& place) const;
    // dir: the directory's path below the drive C: folder.
    int16_t openPlaceAt(const std::filesystem::path& dir, std::string name, Place& place) const;
    int16_t followLink(Place& place) const;
    int fault(const char* step) const { return faultHook_ ? faultHook_(step) : 0; }
    int16_t keep() const;  // the copy to lasting storage, as a DOS error
    int createTemporary(const Place& place, int& fd, std::string& name) const;
    int16_t copyPatched(int source, uint64_t length, int target, const std::vector<FilePatch>& patches) const;
    int16_t patchInPlace(const Place& place, const std::vector<FilePatch>& patches) const;
    int16_t writeSpan(int fd, uint64_t offset, const std::vector<uint8_t>& bytes) const;

    Machine& machine_;
    Console& console_;
    Trace& trace_;
    const Frame& frame_;
    std::filesystem::path driveC_;
    KeyBuffer keys_;
    FaultHook faultHook_;
    KeepHook keepHook_;
};

// How the key script and the trace write a key: "a", "<esc>", "<left>", "<f1>", "<lt>".
std::string keyName(const std::string& key);

}  // namespace platform
