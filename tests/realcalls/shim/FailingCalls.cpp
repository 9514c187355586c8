// Preloaded into the game by the real-calls tests: the system calls on the saved game's folder
// as the C library makes them, written down one a line and, when asked, failing as a real disk
// fails. Only calls on files below ".../vellicor/kestrium" are touched; every other call goes
// straight through.
//
//   SPACE4_CALLS_LOG=FILE     each call on the folder: "read NAME", "write NAME", "fsync NAME",
//                             "rename FROM TO", "clone FROM TO" (NAME the last part of the path)
//   SPACE4_CALLS_FAIL=CALL    read, write, fsync or rename: that call fails on the folder
//   SPACE4_CALLS_ERRNO=N      with this error number (EIO unless given)
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdarg>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char kFolder[] = "/vellicor/kestrium";

// The path an open file descriptor names, or an empty string.
static void pathOf(int fd, char* out, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, out, size - 1);
    out[n > 0 ? n : 0] = '\0';
}

// Whether path lies in the saved game's folder (or is it).
static int inFolder(const char* path) {
    const char* at = strstr(path, kFolder);
    return at && (at[sizeof kFolder - 1] == '\0' || at[sizeof kFolder - 1] == '/');
}

static const char* lastPart(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static ssize_t (*realWrite)(int, const void*, size_t);

static void logCall(const char* call, const char* a, const char* b) {
    const char* file = getenv("SPACE4_CALLS_LOG");
    if (!file) return;
    if (!realWrite)
        realWrite = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    char line[1024];
    const int n = b ? std::snprintf(line, sizeof line, "%s %s %s\n", call, lastPart(a), lastPart(b))
                    : std::snprintf(line, sizeof line, "%s %s\n", call, lastPart(a));
    const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (n > 0) (void)!realWrite(fd, line, std::min(size_t(n), sizeof line - 1));
    close(fd);
}

// Whether the call is the one asked to fail; errno is then set.
static bool failing(const char* call) {
    const char* wanted = getenv("SPACE4_CALLS_FAIL");
    if (!wanted || std::strcmp(wanted, call) != 0) return false;
    const char* number = getenv("SPACE4_CALLS_ERRNO");
    errno = number ? std::atoi(number) : EIO;
    return true;
}

// A call on an open file: logged when the file is in the folder; whether it is to fail.
static bool fails(const char* call, int fd) {
    char path[4096];
    pathOf(fd, path, sizeof path);
    if (!inFolder(path)) return false;
    logCall(call, path, nullptr);
    return failing(call);
}

extern "C" ssize_t read(int fd, void* buffer, size_t n) {
    static ssize_t (*real)(int, void*, size_t);
    if (!real) real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
    if (fails("read", fd)) return -1;
    return real(fd, buffer, n);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t n, off_t at) {
    static ssize_t (*real)(int, void*, size_t, off_t);
    if (!real) real = reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(dlsym(RTLD_NEXT, "pread"));
    if (fails("read", fd)) return -1;
    return real(fd, buffer, n, at);
}

// A file's extents shared with another (a reflink) is refused, as a filesystem without them
// refuses it, so that the copy is made, and seen, on every filesystem the tests run on.
extern "C" int ioctl(int fd, unsigned long request, ...) {
    static int (*real)(int, unsigned long, ...);
    if (!real) real = reinterpret_cast<int (*)(int, unsigned long, ...)>(dlsym(RTLD_NEXT, "ioctl"));
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (request == FICLONE) {
        char target[4096], source[4096];
        pathOf(fd, target, sizeof target);
        pathOf(int(reinterpret_cast<intptr_t>(argument)), source, sizeof source);
        if (inFolder(target)) {
            logCall("clone", source, target);
            errno = EOPNOTSUPP;
            return -1;
        }
    }
    return real(fd, request, argument);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t n) {
    if (!realWrite)
        realWrite = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    if (fails("write", fd)) return -1;
    return realWrite(fd, buffer, n);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t n, off_t at) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (!real)
        real = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(dlsym(RTLD_NEXT, "pwrite"));
    if (fails("write", fd)) return -1;
    return real(fd, buffer, n, at);
}

extern "C" int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (fails("fsync", fd)) return -1;
    return real(fd);
}

// The full path of name relative to the directory dirFd.
static void pathAt(int dirFd, const char* name, char* out, size_t size) {
    if (name[0] == '/' || dirFd == AT_FDCWD) {
        snprintf(out, size, "%s", name);
        return;
    }
    char dir[4096];
    pathOf(dirFd, dir, sizeof dir);
    snprintf(out, size, "%s/%s", dir, name);
}

static bool renamed(const char* from, const char* to) {
    if (!inFolder(from) && !inFolder(to)) return false;
    logCall("rename", from, to);
    return failing("rename");
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
    static int (*real)(int, const char*, int, const char*);
    if (!real)
        real = reinterpret_cast<int (*)(int, const char*, int, const char*)>(dlsym(RTLD_NEXT, "renameat"));
    char a[8192], b[8192];
    pathAt(fromDir, from, a, sizeof a);
    pathAt(toDir, to, b, sizeof b);
    if (renamed(a, b)) return -1;
    return real(fromDir, from, toDir, to);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static int (*real)(const char*, const char*);
    if (!real) real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    if (renamed(from, to)) return -1;
    return real(from, to);
}
