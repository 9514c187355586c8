#pragma once
// A file of the player's read whole, up to a bound: a file such as /dev/zero never ends, and a
// named pipe could keep the program waiting for a writer.
#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

// The longest key script, recording or config file taken: a script of the longest run the typist
// takes (a million steps) fits in it many times over, and a file such as /dev/zero never ends.
constexpr size_t kLongestPlayerFile = size_t(16) << 20;

struct FileRead {
    enum Outcome {
        Read,
        NotAFile,  // a directory; with regularOnly also a device or a pipe
        Failed,    // could not be opened or read: `error` says why
        TooLong,   // longer than the bound
    } outcome = Read;
    int error = 0;  // errno, for Failed

    explicit operator bool() const { return outcome == Read; }
    // Why the file could not be read, as the system's messages word it ("No such file or directory").
    std::string why(size_t longest) const;
};

// The file into out (emptied when it cannot be read whole). With regularOnly, anything but a
// regular file (or a link to one) is refused before a byte of it is read.
FileRead readBoundedFile(const std::filesystem::path& path, size_t longest, bool regularOnly,
                         std::string& out);

}  // namespace platform
