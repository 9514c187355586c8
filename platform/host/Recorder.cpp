/*
 * Stands between the game and the real console and writes down what the run reads from outside:
 * keys, the time of day and the moment the run stops. Calls go on to host_, and line() writes each
 * result as text. Keyboard reads are counted in reads_, and the keys and stops recorded are placed
 * by that count. The first write error ends the recording but not the run, and finish() reports
 * it.
 */
#include "platform/host/Recorder.h"

#include <cerrno>
#include <cstring>

#include "platform/host/FileNames.h"

namespace platform {

std::unique_ptr<RecordingConsole> RecordingConsole::open(Console& host, const std::string& path,
                                                         std::string* error) {
    if (path == "-") return std::unique_ptr<RecordingConsole>(new RecordingConsole(host, stdout, true));
    std::FILE* file = openFile(pathFromUtf8(path), "wb");
    if (!file) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<RecordingConsole>(new RecordingConsole(host, file, false));
}

// Closes the file when finish() was not called, or left it open because of an earlier failure.
RecordingConsole::~RecordingConsole() {
    if (file_ && !standardOutput_) std::fclose(file_);
}

void RecordingConsole::fail(int err) {
    // Only the first failure is kept, so onFailure is called at most once.
    if (failure_) return;
    failure_ = std::strerror(err ? err : EIO);
    if (onFailure) onFailure(*failure_);
}

void RecordingConsole::line(const std::string& text) {
    if (failure_) return;
    errno = 0;
    // Flushed line by line, so that the lines so far survive an abrupt end of the run.
    if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) < 0 || std::fflush(file_) != 0)
        fail(errno);
}

bool RecordingConsole::finish(std::string* error) {
    if (file_ && !failure_) {
        errno = 0;
        const bool closed = standardOutput_ ? std::fflush(file_) == 0 : std::fclose(file_) == 0;
        // Cleared even when closing failed, since the destructor must not close it again.
        if (!standardOutput_) file_ = nullptr;
        if (!closed) fail(errno);
    }
    if (failure_ && error) *error = *failure_;
    return !failure_;
}

void RecordingConsole::textOut(std::string_view text) {
    // Standard output then carries the recording, and the game's text would mix with it.
    if (!standardOutput_) host_.textOut(text);
}

void RecordingConsole::writeHeader(const std::string& version, const SoundCard& card,
                                   std::optional<uint32_t> seed) {
    line("<version " + version + ">");
    line(soundToken(card));
    if (seed) line("<seed " + std::to_string(*seed) + ">");
}

void RecordingConsole::present(const Frame& frame, Nanos now) {
    try {
        host_.present(frame, now);
    } catch (const EndOfRun&) {
        // The run ended between two reads (the window closed during a frame): a replay runs on
        // to the next read and ends there. Its time is not known, so none is given.
        line(momentToken("stop", reads_ + 1, -1));
        throw;
    }
}

void RecordingConsole::pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) {
    ++reads_;
    // Keys already waiting belong to earlier reads; only those from this index on are new.
    const size_t before = buffer.size();
    try {
        host_.pollKeyboard(buffer, frame, now);
    } catch (const EndOfRun&) {
        line(momentToken("stop", reads_, now));
        throw;
    }
    // The host only ever adds keys behind those waiting.
    for (size_t i = before; i < buffer.size(); ++i) {
        ScriptStep step;
        step.key = buffer[i];
        step.atPoll = reads_;
        step.atTime = now;
        line(stepText(step));
    }
}

uint32_t RecordingConsole::timeOfDay() {
    const uint32_t t = host_.timeOfDay();
    line("<time " + formatTimeOfDay(t) + ">");
    return t;
}

}  // namespace platform
