#pragma once
// Records everything a run takes from the outside world, as a key script that replays it: the
// program's version, the sound card found or not, each time of day read, and each key with the
// keyboard read (and machine time) at which it entered the buffer. It sits between the machine
// and any host. Each line reaches the file as it happens, so a crash or a closed window keeps
// all that came before.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/KeyScript.h"
#include "platform/kits/Console.h"

namespace platform {

class RecordingConsole final : public Console {
public:
    // Opens (or replaces) the file; null, with the reason, when it cannot be written.
    static std::unique_ptr<RecordingConsole> open(Console& host, const std::string& path, std::string* error);
    ~RecordingConsole() override;
    RecordingConsole(const RecordingConsole&) = delete;
    RecordingConsole& operator=(const RecordingConsole&) = delete;

    // The first lines: what the machine is and how the run was seeded.
    void writeHeader(const std::string& version, const SoundCard& card, std::optional<uint32_t> seed);

    void present(const Frame& frame, Nanos now) override;
    void pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) override;
    void keyTaken(const std::string& key, Nanos now) override { host_.keyTaken(key, now); }
    void textOut(std::string_view text) override { host_.textOut(text); }
    bool hasDisplay() const override { return host_.hasDisplay(); }
    void report(std::string_view message) override { host_.report(message); }
    uint32_t timeOfDay() override;

    // False once a line could not be written (the disk is full); the run goes on regardless.
    bool ok() const { return ok_; }

private:
    RecordingConsole(Console& host, std::FILE* file) : host_(host), file_(file) {}
    void line(const std::string& text);

    Console& host_;
    std::FILE* file_;
    int64_t reads_ = 0;
    bool ok_ = true;
};

}  // namespace platform
