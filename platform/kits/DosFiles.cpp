// The file and directory services of drive C:, a folder of the host.
//
// Every operation works relative to a directory opened after checking that its real path lies
// inside the drive C: folder, and opens names in it without following links (a link is followed
// only after its target has been checked the same way), so a link standing anywhere on drive C:
// cannot make the game read or write outside it. Files that are not regular files are refused
// before they are opened for use, so a named pipe never blocks the game.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/kits/Dos.h"
#include "platform/kits/SaveParts.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        reset(o.release());
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

int16_t dosErrorOf(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR: return kDosAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDosDiskFull;
    default: return kDosWriteFault;
    }
}

// Whether the real path p lies in (or is) the real path root, compared name by name.
bool inside(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *r != *q) return false;
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the temporary files that saves interrupted by a crash left beside name. A save under
// way holds a lock on its temporary file, so only the files of dead saves are taken.
void removeLeftovers(int dirFd, const std::string& name) {
    const int listFd = ::dup(dirFd);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(dir))
        if (isTemporaryName(e->d_name, name)) found.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& entry : found) {
        Fd fd(::openat(dirFd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened{}, named{};
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save is writing it
        if (::fstatat(dirFd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
            ::unlinkat(dirFd, entry.c_str(), 0);
    }
}

// Opens name in dirFd for reading a regular file: a pipe or device is refused unopened.
int16_t openRegularFile(int dirFd, const std::string& name, Fd& fd, struct stat& st) {
    if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? int16_t(kDosAccessDenied) : int16_t(kDosNotAFile);
    fd.reset(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return (errno == EACCES || errno == EPERM) ? int16_t(kDosCannotRead) : dosErrorOf(errno);
    // What was opened, not what stood there a moment ago.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return kDosNotAFile;
    return kDosOk;
}

constexpr size_t kCopyChunk = 64 * 1024;

}  // namespace

struct Dos::Place {
    Fd dir;
    fs::path dirPath;  // the directory's real path
    std::string name;  // the file's name in it
};

int16_t Dos::openPlaceAt(const fs::path& dir, std::string name, Place& place) const {
    std::error_code ec;
    const fs::path root = fs::canonical(driveC_, ec);
    if (ec) return kDosPathNotFound;
    const fs::path real = fs::canonical(dir, ec);
    if (ec) return kDosPathNotFound;
    if (!inside(root, real)) return kDosOutsideDrive;
    Fd fd(::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return dosErrorOf(errno);
    // The directory opened is checked again, in case a link on its way changed meanwhile.
    const fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(fd.get()), ec);
    if (!ec && !inside(root, opened)) return kDosOutsideDrive;
    place.dir = std::move(fd);
    place.dirPath = real;
    place.name = std::move(name);
    return kDosOk;
}

int16_t Dos::openPlace(std::string_view dosPath, Place& place) const {
    const fs::path path = hostPath(dosPath);
    if (path.empty()) return kDosPathNotFound;
    return openPlaceAt(path.parent_path(), path.filename().string(), place);
}

// A link at the place's name: the place becomes the link's final target, which must lie inside
// drive C:. A target that does not exist yet is a file to be made there.
int16_t Dos::followLink(Place& place) const {
    struct stat st{};
    if (::fstatat(place.dir.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return kDosOk;
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(place.dirPath / place.name, ec);
    if (ec || target.filename().empty()) return kDosPathNotFound;
    const fs::path dir = target.parent_path();
    if (int16_t e = openPlaceAt(dir, target.filename().string(), place)) return e;
    // Still a link: one that ends nowhere a file could be made.
    if (::fstatat(place.dir.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return kDosNotAFile;
    return kDosOk;
}

int16_t Dos::checkDirectory(std::string_view dosPath) {
    fs::path path = hostPath(dosPath);
    if (path.empty()) return kDosPathNotFound;
    std::error_code ec;
    if (!fs::is_directory(path.parent_path(), ec)) return kDosPathNotFound;
    return kDosOk;
}

int16_t Dos::readFile(std::string_view dosPath, std::vector<uint8_t>& bytes, bool createIfMissing, size_t most) {
    bytes.clear();
    Place place;
    if (int16_t e = openPlace(dosPath, place)) return e;
    if (int16_t e = followLink(place)) return e;
    removeLeftovers(place.dir.get(), place.name);
    const int dir = place.dir.get();
    struct stat st{};
    if (::fstatat(dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return dosErrorOf(errno);
        if (!createIfMissing) return kDosFileNotFound;
        Fd made(::openat(dir, place.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (made.get() < 0 && errno != EEXIST) return dosErrorOf(errno);
        return kDosOk;
    }
    Fd fd;
    if (int16_t e = openRegularFile(dir, place.name, fd, st)) return e;
    bytes.resize(std::min<uint64_t>(most, uint64_t(st.st_size)));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kDosReadFault;
        if (n == 0) break;  // cut short meanwhile
        done += size_t(n);
    }
    bytes.resize(done);
    return kDosOk;
}

// A fresh temporary file beside the place's file, made exclusively (never through a link) and
// locked, so that no other game's clean-up takes it for a leftover. Gives 0 or an errno.
int Dos::createTemporary(const Place& place, int& fd, std::string& name) const {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName(place.name);
        if (int e = fault("create")) return e;
        Fd made(::openat(place.dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (made.get() < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        struct stat st{};
        if (::flock(made.get(), LOCK_EX) != 0 || ::fstat(made.get(), &st) != 0) return errno;
        // Another game's clean-up removed it between its making and the lock: take a new name.
        if (st.st_nlink == 0) continue;
        fd = made.release();
        return 0;
    }
    return EEXIST;
}

// The source's bytes (none when source is -1) with the patches put in, into target.
int16_t Dos::copyPatched(int source, int target, const std::vector<FilePatch>& patches) const {
    const auto writeAll = [&](const std::vector<uint8_t>& chunk) -> int16_t {
        size_t done = 0;
        while (done < chunk.size()) {
            ssize_t n = -1;
            if (int e = fault("write")) errno = e;
            else n = ::write(target, chunk.data() + done, chunk.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return dosErrorOf(errno);
            if (n == 0) return kDosDiskFull;
            done += size_t(n);
        }
        return kDosOk;
    };
    std::vector<uint8_t> chunk;
    uint64_t at = 0;
    while (source >= 0) {
        chunk.resize(kCopyChunk);
        const ssize_t n = ::read(source, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kDosReadFault;
        if (n == 0) break;
        chunk.resize(size_t(n));
        putPatches(chunk, at, patches);
        if (int16_t e = writeAll(chunk)) return e;
        at += uint64_t(n);
    }
    // Patches beyond the old end: the gap before them is zeros.
    const uint64_t end = patchedLength(at, patches);
    while (at < end) {
        chunk.assign(size_t(std::min<uint64_t>(end - at, kCopyChunk)), 0);
        putPatches(chunk, at, patches);
        if (int16_t e = writeAll(chunk)) return e;
        at += chunk.size();
    }
    return kDosOk;
}

// The patches written into the file itself: not all or nothing, but all a directory that takes
// no new file allows. The lock keeps two games from mixing their records.
int16_t Dos::patchInPlace(const Place& place, const std::vector<FilePatch>& patches) const {
    Fd fd(::openat(place.dir.get(), place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return dosErrorOf(errno);
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return kDosNotAFile;
    ::flock(fd.get(), LOCK_EX);
    for (const FilePatch& p : patches) {
        size_t done = 0;
        while (done < p.bytes.size()) {
            ssize_t n = -1;
            if (int e = fault("write")) errno = e;
            else n = ::pwrite(fd.get(), p.bytes.data() + done, p.bytes.size() - done, off_t(p.offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return dosErrorOf(errno);
            if (n == 0) return kDosDiskFull;
            done += size_t(n);
        }
    }
    if (int e = fault("fsync")) return dosErrorOf(e);
    if (::fsync(fd.get()) != 0) return dosErrorOf(errno);
    return keep();
}

int16_t Dos::patchFile(std::string_view dosPath, const std::vector<FilePatch>& patches) {
    Place place;
    if (int16_t e = openPlace(dosPath, place)) return e;
    if (int16_t e = followLink(place)) return e;
    const int dir = place.dir.get();
    removeLeftovers(dir, place.name);

    // The old file, whose bytes and permission bits the new one keeps.
    struct stat old{};
    Fd source;
    const bool hadOld = ::fstatat(dir, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!hadOld && errno != ENOENT) return dosErrorOf(errno);
    if (hadOld) {
        if (int16_t e = openRegularFile(dir, place.name, source, old)) return e;
        // A file that may not be written is not replaced. When its directory may not be
        // written either, the whole drive is write-protected.
        errno = 0;
        const bool fileWritable =
            (old.st_mode & 0222) != 0 && ::faccessat(dir, place.name.c_str(), W_OK, AT_EACCESS) == 0;
        if (!fileWritable) {
            if (errno == EROFS || ::faccessat(dir, ".", W_OK, AT_EACCESS) != 0) return kDosAccessDenied;
            return kDosReadOnlyFile;
        }
    }

    int tempFd = -1;
    std::string temp;
    if (int e = createTemporary(place, tempFd, temp)) {
        if (hadOld && (e == EACCES || e == EPERM)) return patchInPlace(place, patches);
        return dosErrorOf(e);
    }
    Fd target(tempFd);
    int16_t result = copyPatched(source.get(), target.get(), patches);
    if (result == kDosOk && hadOld) {
        // The owner too where the user may keep it (it fails harmlessly otherwise), before the
        // bits, since a change of owner clears set-user-ID.
        (void)!::fchown(target.get(), old.st_uid, old.st_gid);
        ::fchmod(target.get(), old.st_mode & 07777);
    }
    if (result == kDosOk) {
        if (int e = fault("fsync")) result = dosErrorOf(e);
        else if (::fsync(target.get()) != 0) result = dosErrorOf(errno);
    }
    // Renamed while still open and locked, so no clean-up can take it before it is in place.
    if (result == kDosOk) {
        if (int e = fault("rename")) result = dosErrorOf(e);
        else if (::renameat(dir, temp.c_str(), dir, place.name.c_str()) != 0) result = dosErrorOf(errno);
    }
    if (result != kDosOk) {
        ::unlinkat(dir, temp.c_str(), 0);
        return result;
    }
    // The new file is in place and on the disk already: what follows cannot fail the save.
    if (fault("dirsync") == 0) ::fsync(dir);
    fault("close");
    return keep();
}

int16_t Dos::keep() const {
    if (!keepHook_) return kDosOk;
    const int e = keepHook_();
    if (e == 0) return kDosOk;
    return dosErrorOf(e);
}

int16_t Dos::makeDirectory(std::string_view dosPath) {
    const fs::path path = hostPath(dosPath);
    if (path.empty()) return kDosPathNotFound;
    std::error_code ec;
    // DOS makes one level: the parent must exist. Drive C: itself is made on first use.
    if (path.parent_path() == driveC_) fs::create_directories(driveC_, ec);
    Place place;
    if (int16_t e = openPlace(dosPath, place)) return e;
    // An existing name, a dangling link among them, is access denied, as DOS has it.
    if (::mkdirat(place.dir.get(), place.name.c_str(), 0755) != 0) return dosErrorOf(errno);
    return kDosOk;
}

}  // namespace platform
