#include "platform/host/TraceWriter.h"

#include <cerrno>
#include <cstring>

#include "platform/host/FileNames.h"

namespace platform {

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

bool TraceWriter::open(const std::string& path, std::string* error) {
    if (path.empty()) return true;
    if (path == "-") {
        file_ = stdout;
        return true;
    }
    file_ = openFile(pathFromUtf8(path), "wb");
    if (!file_) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

TraceWriter::~TraceWriter() {
    std::string ignored;
    finish(&ignored);
}

bool TraceWriter::finish(std::string* error) {
    if (!file_) return true;
    if (std::fflush(file_) != 0 && writeError_ == 0) writeError_ = errno;
    if (std::ferror(file_) && writeError_ == 0) writeError_ = EIO;
    if (ownsFile_ && std::fclose(file_) != 0 && writeError_ == 0) writeError_ = errno;
    file_ = nullptr;
    if (writeError_ != 0 && error) *error = std::strerror(writeError_);
    return writeError_ == 0;
}

void TraceWriter::line(const std::string& s) {
    if (lines_) lines_->push_back(s);
    if (!file_) return;
    errno = 0;
    std::fputs(s.c_str(), file_);
    std::fputc('\n', file_);
    // The stream's buffer goes out now and then; a write that failed on the way marks it.
    if (std::ferror(file_) && writeError_ == 0) writeError_ = errno ? errno : EIO;
}

void TraceWriter::text(int x, int y, int fg, int bg, std::string_view s) {
    if (!active()) return;
    line("text " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
         std::to_string(bg) + " " + quoted(s));
}
void TraceWriter::picture(std::string_view name, int x, int y) {
    if (!active()) return;
    line("picture " + std::string(name) + " " + std::to_string(x) + " " + std::to_string(y));
}
void TraceWriter::music(std::string_view name) { line("music " + std::string(name)); }
void TraceWriter::voice(std::string_view name) { line("voice " + std::string(name)); }
void TraceWriter::stopMusic() { line("stopmusic"); }
void TraceWriter::key(std::string_view key) { line("key " + std::string(key)); }
void TraceWriter::mode(bool graphics) { line(graphics ? "mode graphics" : "mode text"); }
void TraceWriter::print(std::string_view s) { line("print " + quoted(s)); }
void TraceWriter::end(std::string_view reason) {
    line("end " + std::string(reason));
    if (file_ && std::fflush(file_) != 0 && writeError_ == 0) writeError_ = errno;
}

}  // namespace platform
