// The file and directory services of drive C: on Windows, a folder of the host.
//
// The promises are the POSIX side's, kept with Windows' own primitives. Every directory and
// file is checked by the final path of the handle that was opened (links, junctions and mount
// points resolved by the system), so nothing outside the drive C: folder is read or written
// whatever reparse points stand inside it. A save writes a fresh temporary file beside the old
// one (made with CREATE_NEW, written through and flushed) and moves it over the old one while
// still holding it open, so no clean-up takes it for a leftover and two games saving at once
// each put a whole file in place.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/kits/Dos.h"
#include "platform/kits/SaveParts.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// A handle closed when it goes out of scope.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(Handle&& o) noexcept : h_(o.release()) {}
    Handle& operator=(Handle&& o) noexcept {
        reset(o.release());
        return *this;
    }
    ~Handle() { reset(); }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (valid()) ::CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int16_t dosErrorOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME: return kDosPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return kDosAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE: return kDosDiskFull;
    default: return kDosWriteFault;
    }
}

// What a test's fault hook answers (an errno) as the system's own error would have been.
DWORD systemErrorOf(int err) {
    switch (err) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EFBIG: return ERROR_DISK_FULL;
    default: return ERROR_WRITE_FAULT;
    }
}

// The path the system reached through the handle, links and junctions resolved, without the
// \\?\ prefix so that it compares with a folder's path.
bool finalPath(HANDLE h, fs::path& out) {
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, text.data(), DWORD(text.size()), FILE_NAME_NORMALIZED);
        if (n == 0) return false;
        if (n < text.size()) {
            text.resize(n);
            break;
        }
        text.resize(n + 1);
    }
    if (text.starts_with(L"\\\\?\\UNC\\")) text = L"\\\\" + text.substr(8);
    else if (text.starts_with(L"\\\\?\\")) text = text.substr(4);
    out = fs::path(text);
    return true;
}

// Whether the real path p lies in (or is) the real path root, compared name by name and, as the
// file system compares them, without regard to case.
bool inside(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (q == p.end()) return false;
        if (r->empty() && q->empty()) continue;
        if (::CompareStringOrdinal(r->c_str(), -1, q->c_str(), -1, TRUE) != CSTR_EQUAL) return false;
    }
    return true;
}

Handle openDirectory(const fs::path& dir) {
    return Handle(::CreateFileW(dir.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The attributes of the entry itself, a link not followed; false when nothing stands there.
bool entryAttributes(const fs::path& p, DWORD& attributes, DWORD& error) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &data)) {
        error = ::GetLastError();
        return false;
    }
    attributes = data.dwFileAttributes;
    return true;
}

bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Removes the temporary files that saves interrupted by a crash left beside name. A save under
// way holds its temporary file open, so the exclusive open that deletes on close fails on it.
void removeLeftovers(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (isTemporaryName(entry.path().filename().string(), name)) found.push_back(entry.path());
    for (const fs::path& p : found) {
        DWORD attributes = 0, error = 0;
        if (!entryAttributes(p, attributes, error) || isLink(attributes) ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        Handle h(::CreateFileW(p.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    }
}

// Opens p for reading a regular file inside root: a pipe, a device or a directory is refused.
int16_t openRegularFile(const fs::path& root, const fs::path& p, Handle& file, DWORD access = GENERIC_READ) {
    file.reset(::CreateFileW(p.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        const DWORD e = ::GetLastError();
        return e == ERROR_ACCESS_DENIED ? int16_t(kDosCannotRead) : dosErrorOf(e);
    }
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return kDosNotAFile;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) return kDosReadFault;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kDosAccessDenied;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return kDosNotAFile;
    // What was opened, not what stood there a moment ago.
    fs::path real;
    if (!finalPath(file.get(), real) || !inside(root, real)) return kDosOutsideDrive;
    return kDosOk;
}

uint64_t sizeOf(HANDLE h) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(h, &size) ? uint64_t(size.QuadPart) : 0;
}

constexpr size_t kCopyChunk = 64 * 1024;

// The patches' bytes that fall in chunk, which holds the file's bytes from offset at.
void putPatches(std::vector<uint8_t>& chunk, uint64_t at, const std::vector<FilePatch>& patches) {
    for (const FilePatch& p : patches)
        for (size_t i = 0; i < p.bytes.size(); ++i)
            if (p.offset + i >= at && p.offset + i < at + chunk.size())
                chunk[size_t(p.offset + i - at)] = p.bytes[i];
}

// The length of a file of length end with the patches put in: past the end, the gap is zeros.
uint64_t patchedLength(uint64_t end, const std::vector<FilePatch>& patches) {
    for (const FilePatch& p : patches) end = std::max(end, p.offset + p.bytes.size());
    return end;
}

}  // namespace

struct Dos::Place {
    Handle dir;        // held open while the place is used, so it cannot be removed meanwhile
    fs::path root;     // drive C:'s real path
    fs::path dirPath;  // the directory's real path
    std::string name;  // the file's name in it
    fs::path file() const { return dirPath / name; }
};

int16_t Dos::openPlaceAt(const fs::path& dir, std::string name, Place& place) const {
    Handle rootHandle = openDirectory(driveC_);
    if (!rootHandle.valid() || !finalPath(rootHandle.get(), place.root)) return kDosPathNotFound;
    Handle h = openDirectory(dir);
    if (!h.valid()) return dosErrorOf(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h.get(), &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return kDosPathNotFound;
    fs::path real;
    if (!finalPath(h.get(), real)) return kDosPathNotFound;
    if (!inside(place.root, real)) return kDosOutsideDrive;
    place.dir = std::move(h);
    place.dirPath = real;
    place.name = std::move(name);
    return kDosOk;
}

int16_t Dos::openPlace(std::string_view dosPath, Place& place) const {
    const fs::path path = hostPath(dosPath);
    if (path.empty()) return kDosPathNotFound;
    return openPlaceAt(path.parent_path(), path.filename().string(), place);
}

// A link at the place's name (a symbolic link or a junction): the place becomes its final
// target, which must lie inside drive C:. A link to nothing is no file the game can use: the
// system resolves only a target that exists.
int16_t Dos::followLink(Place& place) const {
    DWORD attributes = 0, error = 0;
    if (!entryAttributes(place.file(), attributes, error) || !isLink(attributes)) return kDosOk;
    Handle h(::CreateFileW(place.file().c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    fs::path target;
    if (!h.valid() || !finalPath(h.get(), target)) return kDosNotAFile;
    if (!inside(place.root, target)) return kDosOutsideDrive;
    return openPlaceAt(target.parent_path(), target.filename().string(), place);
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
    removeLeftovers(place.dirPath, place.name);
    DWORD attributes = 0, error = 0;
    if (!entryAttributes(place.file(), attributes, error)) {
        if (error != ERROR_FILE_NOT_FOUND) return dosErrorOf(error);
        if (!createIfMissing) return kDosFileNotFound;
        Handle made(::CreateFileW(place.file().c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!made.valid() && ::GetLastError() != ERROR_FILE_EXISTS) return dosErrorOf(::GetLastError());
        return kDosOk;
    }
    Handle file;
    if (int16_t e = openRegularFile(place.root, place.file(), file)) return e;
    bytes.resize(size_t(std::min<uint64_t>(most, sizeOf(file.get()))));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD ask = DWORD(std::min<size_t>(bytes.size() - done, kCopyChunk));
        if (!::ReadFile(file.get(), bytes.data() + done, ask, &n, nullptr)) return kDosReadFault;
        if (n == 0) break;  // cut short meanwhile
        done += n;
    }
    bytes.resize(done);
    return kDosOk;
}

namespace {

// Writes all of data at the handle's position; 0 or the system's error.
DWORD writeAll(HANDLE h, const uint8_t* data, size_t size, const std::function<int(const char*)>& fault) {
    size_t done = 0;
    while (done < size) {
        if (int e = fault("write")) return systemErrorOf(e);
        DWORD n = 0;
        const DWORD ask = DWORD(std::min<size_t>(size - done, kCopyChunk));
        if (!::WriteFile(h, data + done, ask, &n, nullptr)) return ::GetLastError();
        if (n == 0) return ERROR_DISK_FULL;
        done += n;
    }
    return 0;
}

// The source's bytes (none without a source) with the patches put in, into target.
int16_t copyWithPatches(HANDLE source, HANDLE target, const std::vector<FilePatch>& patches,
                        const std::function<int(const char*)>& fault) {
    std::vector<uint8_t> chunk;
    uint64_t at = 0;
    while (source != INVALID_HANDLE_VALUE) {
        chunk.resize(kCopyChunk);
        DWORD n = 0;
        if (!::ReadFile(source, chunk.data(), DWORD(chunk.size()), &n, nullptr)) return kDosReadFault;
        if (n == 0) break;
        chunk.resize(n);
        putPatches(chunk, at, patches);
        if (DWORD e = writeAll(target, chunk.data(), chunk.size(), fault)) return dosErrorOf(e);
        at += n;
    }
    // Patches beyond the old end: the gap before them is zeros.
    const uint64_t end = patchedLength(at, patches);
    while (at < end) {
        chunk.assign(size_t(std::min<uint64_t>(end - at, kCopyChunk)), 0);
        putPatches(chunk, at, patches);
        if (DWORD e = writeAll(target, chunk.data(), chunk.size(), fault)) return dosErrorOf(e);
        at += chunk.size();
    }
    return kDosOk;
}

}  // namespace

int16_t Dos::patchFile(std::string_view dosPath, const std::vector<FilePatch>& patches) {
    Place place;
    if (int16_t e = openPlace(dosPath, place)) return e;
    if (int16_t e = followLink(place)) return e;
    removeLeftovers(place.dirPath, place.name);
    const auto hook = [this](const char* step) { return fault(step); };

    // The old file, whose bytes and attributes the new one keeps.
    DWORD attributes = 0, error = 0;
    Handle source;
    const bool hadOld = entryAttributes(place.file(), attributes, error);
    if (!hadOld && error != ERROR_FILE_NOT_FOUND) return dosErrorOf(error);
    if (hadOld) {
        if (int16_t e = openRegularFile(place.root, place.file(), source)) return e;
        // The read-only attribute is DOS's own: such a file is left as it is.
        if (attributes & FILE_ATTRIBUTE_READONLY) return kDosReadOnlyFile;
    }

    // Made exclusively and written through; shared for deletion only, so that it can be moved
    // into place while still open, and no other game can open it meanwhile.
    Handle target;
    fs::path temp;
    for (int attempt = 0; attempt < 100 && !target.valid(); ++attempt) {
        temp = place.dirPath / temporaryName(place.name);
        if (int e = fault("create")) {
            error = systemErrorOf(e);
            break;
        }
        target.reset(::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH,
                                   nullptr));
        error = target.valid() ? 0 : ::GetLastError();
        if (error != ERROR_FILE_EXISTS) break;
    }
    if (!target.valid()) {
        // A directory that takes no new file: the file itself, as DOS wrote it.
        if (hadOld && error == ERROR_ACCESS_DENIED) return patchInPlace(place, patches);
        return dosErrorOf(error);
    }
    int16_t result = copyWithPatches(source.get(), target.get(), patches, hook);
    if (result == kDosOk && hadOld) {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes =
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        ::SetFileInformationByHandle(target.get(), FileBasicInfo, &basic, sizeof basic);
    }
    if (result == kDosOk) {
        if (int e = fault("fsync")) result = dosErrorOf(systemErrorOf(e));
        else if (!::FlushFileBuffers(target.get())) result = dosErrorOf(::GetLastError());
    }
    source.reset();
    if (result == kDosOk) {
        if (int e = fault("rename")) result = dosErrorOf(systemErrorOf(e));
        else if (!::MoveFileExW(temp.c_str(), place.file().c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            result = dosErrorOf(::GetLastError());
    }
    if (result != kDosOk) {
        FILE_DISPOSITION_INFO gone{TRUE};
        ::SetFileInformationByHandle(target.get(), FileDispositionInfo, &gone, sizeof gone);
        return result;
    }
    // The new file is in place and on the disk already: what follows cannot fail the save.
    fault("dirsync");
    fault("close");
    return keep();
}

// The patches written into the file itself, as DOS wrote them, when the directory takes no new
// file: in one write of the span from the first patch to the end of the last, so that a game
// killed meanwhile leaves the old bytes or the new ones; on a failure the old bytes and length
// are put back. The lock keeps two games from mixing their records, and a file with other names
// (hard links) is not written, as the write would reach all of them.
int16_t Dos::patchInPlace(const Place& place, const std::vector<FilePatch>& patches) const {
    Handle file;
    if (int16_t e = openRegularFile(place.root, place.file(), file, GENERIC_READ | GENERIC_WRITE)) {
        return e == kDosCannotRead ? int16_t(kDosAccessDenied) : e;
    }
    OVERLAPPED whole{};
    ::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) return kDosReadFault;
    if (info.nNumberOfLinks > 1) return kDosManyLinks;
    if (patches.empty()) return keep();
    const uint64_t oldLength = sizeOf(file.get());
    uint64_t begin = patches.front().offset;
    for (const FilePatch& p : patches) begin = std::min(begin, p.offset);
    const uint64_t end = patchedLength(begin, patches);
    const auto seek = [&](uint64_t at) {
        LARGE_INTEGER to{};
        to.QuadPart = LONGLONG(at);
        return ::SetFilePointerEx(file.get(), to, nullptr, FILE_BEGIN) != 0;
    };
    // The old bytes of the span, as far as the file reaches.
    std::vector<uint8_t> old(size_t(begin < oldLength ? std::min(end, oldLength) - begin : 0));
    DWORD got = 0;
    if (!old.empty() &&
        (!seek(begin) || !::ReadFile(file.get(), old.data(), DWORD(old.size()), &got, nullptr) ||
         got != old.size()))
        return kDosReadFault;
    std::vector<uint8_t> span = old;
    span.resize(size_t(end - begin), 0);
    putPatches(span, begin, patches);
    const auto hook = [this](const char* step) { return fault(step); };
    DWORD error = seek(begin) ? writeAll(file.get(), span.data(), span.size(), hook) : ::GetLastError();
    if (error == 0) {
        if (int e = fault("fsync")) error = systemErrorOf(e);
        else if (!::FlushFileBuffers(file.get())) error = ::GetLastError();
    }
    if (error != 0) {
        if (seek(begin)) writeAll(file.get(), old.data(), old.size(), [](const char*) { return 0; });
        if (seek(oldLength)) ::SetEndOfFile(file.get());
        ::FlushFileBuffers(file.get());
        return dosErrorOf(error);
    }
    return keep();
}

int16_t Dos::keep() const {
    if (!keepHook_) return kDosOk;
    const int e = keepHook_();
    if (e == 0) return kDosOk;
    return dosErrorOf(systemErrorOf(e));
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
    if (!::CreateDirectoryW(place.file().c_str(), nullptr)) return dosErrorOf(::GetLastError());
    return kDosOk;
}

}  // namespace platform
