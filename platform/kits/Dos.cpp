#include "platform/kits/Dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

Dos::Dos(Machine& machine, Console& console, Trace& trace, const Frame& frame, fs::path driveC)
    : machine_(machine), console_(console), trace_(trace), frame_(frame), driveC_(std::move(driveC)) {}

std::string Dos::readKey() {
    console_.pollKeyboard(keys_, frame_, machine_.now());
    if (!keys_.empty()) {
        std::string key = keys_.pop();
        trace_.key(keyName(key));
        console_.keyTaken(key, machine_.now());
        return key;
    }
    machine_.advance(kPollPass);
    return {};
}

void Dos::print(std::string_view line) {
    trace_.print(line);
    std::string out(line);
    out += '\n';
    console_.textOut(out);
}

// The text screen lives in the host's terminal, which belongs to the user: clearing it would
// throw away what the shell showed before the game. The window shows text mode as black anyway.
void Dos::clearScreen() {}

std::string keyName(const std::string& key) {
    struct Named {
        const char* name;
        uint8_t scan;
    };
    static constexpr Named kExtendedKeyTable[] = {
        {"left", 75}, {"right", 77}, {"up", 72}, {"down", 80}, {"f1", 59}, {"f2", 60},
        {"f3", 61},   {"f4", 62},    {"f5", 63}, {"f6", 64},   {"f7", 65}, {"f8", 66},
        {"f9", 67},   {"f10", 68},   {"home", 71}, {"end", 79}, {"pgup", 73}, {"pgdn", 81},
        {"ins", 82},  {"del", 83}};
    if (key.size() == 2 && key[0] == '\0') {
        for (const Named& n : kExtendedKeyTable)
            if (uint8_t(key[1]) == n.scan) return std::string("<") + n.name + ">";
        return "<scan" + std::to_string(uint8_t(key[1])) + ">";
    }
    if (key.size() != 1) return "<?>";
    switch (key[0]) {
    case 27: return "<esc>";
    case ' ': return "<space>";
    case '\r': return "<enter>";
    case '\b': return "<backspace>";
    case '\t': return "<tab>";
    case '<': return "<lt>";
    default: break;
    }
    if (uint8_t(key[0]) < 32 || uint8_t(key[0]) > 126) return "<chr" + std::to_string(uint8_t(key[0])) + ">";
    return key;
}

// --- drive C: ---

fs::path Dos::hostPath(std::string_view dosPath) const {
    std::string p(dosPath);
    if (p.size() < 2 || (p[0] != 'c' && p[0] != 'C') || p[1] != ':') return {};
    p = p.substr(2);
    fs::path out = driveC_;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find_first_of("\\/", start);
        if (end == std::string::npos) end = p.size();
        std::string name = p.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") return {};
        // An existing entry of any case is that name; a new one is made in lower case.
        std::string chosen = toLower(name);
        std::error_code ec;
        if (fs::is_directory(out, ec))
            for (const auto& entry : fs::directory_iterator(out, ec))
                if (equalsIgnoringCase(entry.path().filename().string(), name)) {
                    chosen = entry.path().filename().string();
                    break;
                }
        out /= chosen;
    }
    return out;
}

namespace {
int16_t dosErrorOf(int err) {
    switch (err) {
    case ENOENT: return kDosPathNotFound;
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
}  // namespace

int16_t Dos::checkDirectory(std::string_view dosPath) {
    fs::path path = hostPath(dosPath);
    if (path.empty()) return kDosPathNotFound;
    std::error_code ec;
    fs::path dir = path.parent_path();
    if (!fs::exists(dir, ec)) return kDosPathNotFound;
    if (!fs::is_directory(dir, ec)) return kDosPathNotFound;
    return kDosOk;
}

int16_t Dos::readFile(std::string_view dosPath, std::vector<uint8_t>& bytes, bool createIfMissing) {
    bytes.clear();
    if (int16_t e = checkDirectory(dosPath)) return e;
    fs::path path = hostPath(dosPath);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return kDosAccessDenied;
    if (!fs::exists(path, ec)) {
        if (!createIfMissing) return kDosFileNotFound;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return dosErrorOf(errno);
        ::close(fd);
        return kDosOk;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return kDosAccessDenied;
    char chunk[4096];
    // A saved game is small; a file of megabytes is read only up to what the game looks at.
    constexpr size_t kMaxRead = 1u << 20;
    while (in && bytes.size() < kMaxRead) {
        in.read(chunk, sizeof chunk);
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    }
    if (in.bad()) return kDosReadFault;
    return kDosOk;
}

int16_t Dos::replaceFile(std::string_view dosPath, const std::vector<uint8_t>& bytes) {
    if (int16_t e = checkDirectory(dosPath)) return e;
    fs::path path = hostPath(dosPath);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return kDosAccessDenied;
    // Before each step: 0, or the errno a test makes that step fail with.
    const auto fault = [this](const char* step) { return faultHook_ ? faultHook_(step) : 0; };
    fs::path temp = path;
    temp += ".new";
    int fd = -1;
    if (int e = fault("create")) errno = e;
    else fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return dosErrorOf(errno);
    size_t done = 0;
    int16_t result = kDosOk;
    while (done < bytes.size()) {
        ssize_t n = -1;
        if (int e = fault("write")) errno = e;
        else n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = dosErrorOf(errno);
            break;
        }
        if (n == 0) {
            result = kDosDiskFull;
            break;
        }
        done += size_t(n);
    }
    if (result == kDosOk) {
        if (int e = fault("fsync")) result = dosErrorOf(e);
        else if (::fsync(fd) != 0) result = dosErrorOf(errno);
    }
    const int closeFault = fault("close");
    if (::close(fd) != 0 && result == kDosOk) result = dosErrorOf(errno);
    if (closeFault != 0 && result == kDosOk) result = dosErrorOf(closeFault);
    if (result == kDosOk) {
        if (int e = fault("rename")) result = dosErrorOf(e);
        else if (std::rename(temp.c_str(), path.c_str()) != 0) result = dosErrorOf(errno);
    }
    if (result != kDosOk) {
        ::unlink(temp.c_str());
        return result;
    }
    // Make the rename itself durable. The new file is in place already: a failure here is not
    // the save's.
    if (fault("dirsync") == 0) {
        int dirFd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    return kDosOk;
}

int16_t Dos::makeDirectory(std::string_view dosPath) {
    fs::path path = hostPath(dosPath);
    if (path.empty()) return kDosPathNotFound;
    std::error_code ec;
    if (fs::exists(path, ec)) return kDosAccessDenied;
    // DOS makes one level: the parent must exist. Drive C: itself is made on first use.
    if (path.parent_path() == driveC_) fs::create_directories(driveC_, ec);
    if (::mkdir(path.c_str(), 0755) != 0) return dosErrorOf(errno);
    return kDosOk;
}

}  // namespace platform
