#include "platform/host/LineFile.h"

#include <cerrno>
#include <cstring>

#include "platform/host/FileNames.h"

namespace platform {

bool LineFile::open(const std::string& path, std::string* error) {
    if (path.empty()) return true;
    if (path == "-") {
        file_ = stdout;
        return true;
    }
    // Binary, so that a line ends in \n on every system, as the tests compare them.
    file_ = openFile(pathFromUtf8(path), "wb");
    if (!file_) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

LineFile::~LineFile() {
    std::string ignored;
    finish(&ignored);
}

bool LineFile::finish(std::string* error) {
    if (!file_) return true;
    if (std::fflush(file_) != 0 && writeError_ == 0) writeError_ = errno;
    if (std::ferror(file_) && writeError_ == 0) writeError_ = EIO;
    if (ownsFile_ && std::fclose(file_) != 0 && writeError_ == 0) writeError_ = errno;
    file_ = nullptr;
    if (writeError_ != 0 && error) *error = std::strerror(writeError_);
    return writeError_ == 0;
}

void LineFile::line(const std::string& s) {
    if (lines_) lines_->push_back(s);
    if (!file_) return;
    errno = 0;
    std::fputs(s.c_str(), file_);
    std::fputc('\n', file_);
    // The stream's buffer goes out now and then; a write that failed on the way marks it.
    if (std::ferror(file_) && writeError_ == 0) writeError_ = errno ? errno : EIO;
}

void LineFile::flush() {
    if (file_ && std::fflush(file_) != 0 && writeError_ == 0) writeError_ = errno;
}

}  // namespace platform
