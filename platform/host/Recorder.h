#pragma once
// Records everything a run takes from the outside world, as a key script that replays it: the
// program's version, the sound card found or not, each time of day read, and each key with the
// keyboard read (and machine time) at which it entered the buffer. It sits between the machine
// and any host. Each line reaches the file as it happens, so a crash or a closed window keeps
// all that came before.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/KeyScript.h"
#include "platform/kits/Console.h"

namespace platform {

class RecordingConsole final : public Console {
public:
    // Opens (or replaces) the file, "-" standard output; null, with the reason, when it cannot
    // be opened for writing.
    static std::unique_ptr<RecordingConsole> open(Console& host, const std::string& path, std::string* error);
    ~RecordingConsole() override;
    RecordingConsole(const RecordingConsole&) = delete;
    RecordingConsole& operator=(const RecordingConsole&) = delete;

    // The first lines: what the machine is and how the run was seeded.
    void writeHeader(const std::string& version, const SoundCard& card, std::optional<uint32_t> seed);

    void present(const Frame& frame, Nanos now) override;
    void pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) override;
    void keyTaken(const std::string& key, Nanos now) override { host_.keyTaken(key, now); }
    // The text screen's echo, unless the recording itself goes to standard output.
    void textOut(std::string_view text) override;
    bool hasDisplay() const override { return host_.hasDisplay(); }
    uint32_t timeOfDay() override;

    // Called once, with the reason, when a line first fails to reach the file (the disk is
    // full); the run goes on, and nothing more is written.
    std::function<void(const std::string& why)> onFailure;
    // Ends the file; false, with the reason, when any line failed to reach it or it could not
    // be closed whole.
    bool finish(std::string* error);

private:
    RecordingConsole(Console& host, std::FILE* file, bool standardOutput)
        : host_(host), file_(file), standardOutput_(standardOutput) {}
    void line(const std::string& text);
    void fail(int err);

    Console& host_;
    std::FILE* file_;
    bool standardOutput_;
    int64_t reads_ = 0;
    std::optional<std::string> failure_;
};

}  // namespace platform
