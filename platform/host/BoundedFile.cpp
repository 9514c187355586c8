#include "platform/host/BoundedFile.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

std::string FileRead::why(size_t longest) const {
    switch (outcome) {
    case Read: return {};
    case NotAFile: return "not a regular file";
    case Failed: return std::generic_category().message(error);
    case TooLong: return "longer than " + std::to_string(longest >> 20) + " MiB";
    }
    return {};
}

FileRead readBoundedFile(const fs::path& path, size_t longest, bool regularOnly, std::string& out) {
    out.clear();
    // The kind is looked at before the file is opened: opening a named pipe waits for a writer.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return {FileRead::Failed, ENOENT};
    if (fs::is_directory(status) || (regularOnly && !fs::is_regular_file(status)))
        return {FileRead::NotAFile, 0};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {FileRead::Failed, EACCES};
    // Straight into out, a chunk at a time: a buffer of its own would take a small stack's room.
    constexpr size_t kChunk = 64 * 1024;
    while (in && out.size() <= longest) {
        const size_t at = out.size();
        out.resize(at + kChunk);
        in.read(out.data() + at, std::streamsize(kChunk));
        out.resize(at + size_t(in.gcount()));
    }
    FileRead result;
    if (in.bad()) result = {FileRead::Failed, EIO};
    else if (out.size() > longest) result = {FileRead::TooLong, 0};
    if (!result) out.clear();
    return result;
}

}  // namespace platform
