// The file and directory services of drive C:, a folder of the host.
//
// Every operation works relative to a directory opened after checking that its real path lies
// inside the drive C: folder, and opens names in it without following links (a link is followed
// only after its target has been checked the same way), so a link standing anywhere on drive C:
// cannot make the game read or write outside it. Files that are not regular files are refused
// before they are opened for use, so a named pipe never blocks the game.
//
// A save changes 1,538 bytes at the start of a file that may be of any length and may have
// holes: the copy that replaces it takes the old file's data ranges only (or shares them, where
// the filesystem can), and the changed bytes go in as one span, one write.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>  // FICLONE
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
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

// What the path `relative` below the real directory `from` names once every link on it is
// followed, name by name as the kernel follows them. Names from the first one that does not exist
// on are taken as they stand.
struct Resolved {
    fs::path path;
    size_t missing = 0;        // names at the end that do not exist
    bool throughLink = false;  // a link was followed on the way
    int error = 0;             // ELOOP for links in a loop; what else lstat met
};

// Linux gives up after 40 links in one lookup.
constexpr int kMostLinks = 40;

Resolved resolveLinks(const fs::path& from, const fs::path& relative) {
    Resolved r;
    std::deque<fs::path> names(relative.begin(), relative.end());
    fs::path at = from;
    int links = 0;
    while (!names.empty()) {
        const fs::path name = names.front();
        names.pop_front();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            at = at.parent_path();
            continue;
        }
        const fs::path next = at / name;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                r.error = errno;
                return r;
            }
            fs::path rest = next;
            for (const fs::path& n : names) rest /= n;
            r.path = rest.lexically_normal();
            r.missing = 1 + size_t(std::count_if(names.begin(), names.end(),
                                                 [](const fs::path& n) { return !n.empty() && n != "."; }));
            return r;
        }
        if (S_ISLNK(st.st_mode)) {
            std::error_code ec;
            const fs::path target = fs::read_symlink(next, ec);
            if (ec) {
                r.error = ec.value();
                return r;
            }
            if (++links > kMostLinks) {
                r.error = ELOOP;
                return r;
            }
            r.throughLink = true;
            if (target.is_absolute()) at = target.root_path();
            const fs::path targetNames = target.relative_path();
            names.insert(names.begin(), targetNames.begin(), targetNames.end());
            continue;
        }
        if (!names.empty() && !S_ISDIR(st.st_mode)) {
            r.error = ENOTDIR;
            return r;
        }
        at = next;
    }
    r.path = at;
    return r;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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
        struct stat opened {
        }, named{};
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
    if (fd.get() < 0)
        return (errno == EACCES || errno == EPERM) ? int16_t(kDosCannotRead) : dosErrorOf(errno);
    // What was opened, not what stood there a moment ago.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return kDosNotAFile;
    return kDosOk;
}

// All of bytes at offset; 0 or an errno.
int pwriteAll(int fd, const uint8_t* bytes, size_t count, uint64_t offset) {
    for (size_t done = 0; done < count;) {
        const ssize_t n = ::pwrite(fd, bytes + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += size_t(n);
    }
    return 0;
}

// The bytes from the first patch's start to the last one's end as the file is to hold them:
// the old ones (zeros past its end, and in its holes) with the patches put in.
struct Span {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> old;  // what the old file held there (none past its end)
};

int16_t patchedSpan(int source, uint64_t length, const std::vector<FilePatch>& patches, Span& span) {
    if (patches.empty()) return kDosOk;
    uint64_t begin = patches.front().offset, end = begin;
    for (const FilePatch& p : patches) {
        begin = std::min(begin, p.offset);
        end = std::max(end, p.offset + p.bytes.size());
    }
    span.offset = begin;
    span.old.resize(source < 0 || length <= begin ? 0 : size_t(std::min(end, length) - begin));
    size_t done = 0;
    while (done < span.old.size()) {
        const ssize_t n =
            ::pread(source, span.old.data() + done, span.old.size() - done, off_t(begin + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kDosReadFault;
        if (n == 0) break;  // cut short meanwhile: what is gone reads as zeros
        done += size_t(n);
    }
    span.old.resize(done);
    span.bytes = span.old;
    span.bytes.resize(size_t(end - begin), 0);
    for (const FilePatch& p : patches)
        std::copy(p.bytes.begin(), p.bytes.end(), span.bytes.begin() + long(p.offset - begin));
    return kDosOk;
}

constexpr size_t kCopyChunk = 64 * 1024;

// Copies count bytes at `at` of source to the same place in target, a chunk at a time, through
// a buffer on the heap.
int16_t copyRange(int source, int target, uint64_t at, uint64_t count) {
    std::vector<uint8_t> chunk(size_t(std::min<uint64_t>(count, kCopyChunk)));
    while (count > 0) {
        const ssize_t n =
            ::pread(source, chunk.data(), size_t(std::min<uint64_t>(count, chunk.size())), off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kDosReadFault;
        if (n == 0) break;
        if (int e = pwriteAll(target, chunk.data(), size_t(n), at)) return dosErrorOf(e);
        at += uint64_t(n);
        count -= uint64_t(n);
    }
    return kDosOk;
}

// The first `length` bytes of source into the empty target, holes left as holes: the extents
// are shared where the filesystem can (a reflink), else each range of data is copied alone.
int16_t copyData(int source, int target, uint64_t length) {
    if (length == 0) return kDosOk;
#if defined(FICLONE)
    if (::ioctl(target, FICLONE, source) == 0) return kDosOk;
#endif
    uint64_t at = 0;
    while (at < length) {
        uint64_t data = at, hole = length;
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
        const off_t d = ::lseek(source, off_t(at), SEEK_DATA);
        if (d < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
        if (d >= 0) {
            data = uint64_t(d);
            const off_t h = ::lseek(source, d, SEEK_HOLE);
            hole = h < 0 ? length : std::min(length, uint64_t(h));
        }
#endif
        if (data >= length) break;
        if (int16_t e = copyRange(source, target, data, hole - data)) return e;
        at = hole;
    }
    return kDosOk;
}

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
    // From the drive folder's real path: a drive C: that is itself a link is the player's choice.
    const Resolved resolved = resolveLinks(root, dir);
    if (resolved.error == ELOOP) return kDosLinkLoop;
    if (resolved.error) return dosErrorOf(resolved.error);
    // A link out of the drive is refused whether or not its target exists.
    if (!inside(root, resolved.path)) return kDosOutsideDrive;
    if (resolved.missing) return resolved.throughLink ? int16_t(kDosLeadsNowhere) : int16_t(kDosPathNotFound);
    const fs::path& real = resolved.path;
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
    return openPlaceAt(path.parent_path().lexically_relative(driveC_), path.filename().string(), place);
}

// A link at the place's name: the place becomes the link's final target, which must lie inside
// drive C:. A target that does not exist yet, in a directory that does, is a file to be made
// there.
int16_t Dos::followLink(Place& place) const {
    struct stat st {};
    if (::fstatat(place.dir.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return kDosOk;
    std::error_code ec;
    const fs::path root = fs::canonical(driveC_, ec);
    if (ec) return kDosPathNotFound;
    const Resolved target = resolveLinks(root, (place.dirPath / place.name).lexically_relative(root));
    if (target.error == ELOOP) return kDosLinkLoop;
    if (target.error) return dosErrorOf(target.error);
    if (!inside(root, target.path)) return kDosOutsideDrive;
    if (target.missing > 1 || target.path.filename().empty()) return kDosLeadsNowhere;
    if (int16_t e = openPlaceAt(target.path.parent_path().lexically_relative(root),
                                target.path.filename().string(), place))
        return e;
    // A link again: one put there since the look a moment ago.
    if (::fstatat(place.dir.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return kDosLinkLoop;
    return kDosOk;
}

int16_t Dos::checkDirectory(std::string_view dosPath) {
    fs::path path = hostPath(dosPath);
    if (path.empty()) return kDosPathNotFound;
    std::error_code ec;
    if (!fs::is_directory(path.parent_path(), ec)) return kDosPathNotFound;
    return kDosOk;
}

int16_t Dos::readFile(std::string_view dosPath, std::vector<uint8_t>& bytes, bool createIfMissing,
                      size_t most) {
    bytes.clear();
    Place place;
    if (int16_t e = openPlace(dosPath, place)) return e;
    if (int16_t e = followLink(place)) return e;
    removeLeftovers(place.dir.get(), place.name);
    const int dir = place.dir.get();
    struct stat st {};
    if (::fstatat(dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return dosErrorOf(errno);
        if (!createIfMissing) return kDosFileNotFound;
        Fd made(
            ::openat(dir, place.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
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
        Fd made(::openat(place.dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         0644));
        if (made.get() < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        struct stat st {};
        if (::flock(made.get(), LOCK_EX) != 0 || ::fstat(made.get(), &st) != 0) return errno;
        // Another game's clean-up removed it between its making and the lock: take a new name.
        if (st.st_nlink == 0) continue;
        fd = made.release();
        return 0;
    }
    return EEXIST;
}

// Bytes at offset into fd, in one write unless the kernel takes fewer at a time (a disk that
// fills part way); the fault hook's "write" step comes before it.
int16_t Dos::writeSpan(int fd, uint64_t offset, const std::vector<uint8_t>& bytes) const {
    int e = fault("write");
    if (e == 0) e = pwriteAll(fd, bytes.data(), bytes.size(), offset);
    return e == 0 ? int16_t(kDosOk) : dosErrorOf(e);
}

// The source's first `length` bytes (none when source is -1) with the patches put in, into the
// empty target: its data copied or shared, its holes and its length kept, then the patched span.
int16_t Dos::copyPatched(int source, uint64_t length, int target,
                         const std::vector<FilePatch>& patches) const {
    Span span;
    if (int16_t e = patchedSpan(source, length, patches, span)) return e;
    if (source >= 0) {
        if (int16_t e = copyData(source, target, length)) return e;
        // A hole at the end is no range of data: the length makes it.
        if (::ftruncate(target, off_t(length)) != 0) return dosErrorOf(errno);
    }
    return writeSpan(target, span.offset, span.bytes);
}

// The patches written into the file itself, as one span: not all or nothing against a failing
// disk, so on a failure the old bytes and length are put back. The lock keeps two games from
// mixing their spans.
int16_t Dos::patchInPlace(const Place& place, const std::vector<FilePatch>& patches) const {
    Fd fd(::openat(place.dir.get(), place.name.c_str(),
                   O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return dosErrorOf(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return kDosNotAFile;
    ::flock(fd.get(), LOCK_EX);
    if (::fstat(fd.get(), &st) != 0) return dosErrorOf(errno);  // as it is now, under the lock
    // Its other names may lie anywhere, outside drive C: too.
    if (st.st_nlink > 1) return kDosManyLinks;
    const uint64_t length = uint64_t(st.st_size);
    Span span;
    if (int16_t e = patchedSpan(fd.get(), length, patches, span)) return e;
    // A span that would grow the file past the process's file size limit is refused before it
    // is begun: the kernel would end the process part way through the write.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        span.offset + span.bytes.size() > length && span.offset + span.bytes.size() > limit.rlim_cur)
        return kDosDiskFull;
    int16_t result = writeSpan(fd.get(), span.offset, span.bytes);
    if (result == kDosOk) {
        if (int e = fault("fsync")) result = dosErrorOf(e);
        else if (::fsync(fd.get()) != 0) result = dosErrorOf(errno);
    }
    if (result != kDosOk) {
        // The old bytes and length back, as far as the disk lets them; the first failure is
        // what is told.
        (void)pwriteAll(fd.get(), span.old.data(), span.old.size(), span.offset);
        if (span.offset + span.bytes.size() > length) (void)!::ftruncate(fd.get(), off_t(length));
        ::fsync(fd.get());
        return result;
    }
    return keep();
}

int16_t Dos::patchFile(std::string_view dosPath, const std::vector<FilePatch>& patches) {
    Place place;
    if (int16_t e = openPlace(dosPath, place)) return e;
    if (int16_t e = followLink(place)) return e;
    const int dir = place.dir.get();
    removeLeftovers(dir, place.name);

    // The old file, whose bytes and permission bits the new one keeps.
    struct stat old {};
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
    int16_t result = copyPatched(source.get(), hadOld ? uint64_t(old.st_size) : 0, target.get(), patches);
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
    // The new file is in place, and its bytes are on the disk; its name is there once the
    // directory is. A filesystem that cannot flush directories (EINVAL) keeps names its own way.
    int e = fault("dirsync");
    if (e == 0 && ::fsync(dir) != 0) e = errno;
    if (e != 0 && e != EINVAL) return dosErrorOf(e);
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
