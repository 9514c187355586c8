#include "platform/host/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

FileRead failed(int error) {
    if (error == EISDIR) return {FileRead::NotAFile, error};
    return {FileRead::Failed, error};
}

}  // namespace

std::string FileRead::why(size_t longest) const {
    switch (outcome) {
    case Read: return {};
    case NotAFile: return "not a regular file";
    case Failed: return std::generic_category().message(error);
    case TooLong: return "longer than " + std::to_string(longest >> 20) + " MiB";
    }
    return {};
}

FileRead readBoundedFile(const std::filesystem::path& path, size_t longest, bool regularOnly, std::string& out) {
    out.clear();
    // Not blocking on open, so that a named pipe without a writer is found out, not waited for.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0) return failed(errno);
    FileRead result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) result = failed(errno);
    else if (S_ISDIR(info.st_mode) || (regularOnly && !S_ISREG(info.st_mode))) result = {FileRead::NotAFile, 0};
    if (result && regularOnly) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char chunk[64 * 1024];
    while (result) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = failed(errno);
        if (n <= 0) break;
        out.append(chunk, size_t(n));
        if (out.size() > longest) result = {FileRead::TooLong, 0};
    }
    ::close(fd);
    if (!result) out.clear();
    return result;
}

}  // namespace platform
