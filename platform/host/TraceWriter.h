#pragma once
// The trace of a headless run: one line per observable event.
#include <string>
#include <vector>

#include "platform/host/LineFile.h"
#include "platform/kits/Console.h"

namespace platform {

class TraceWriter final : public Trace {
public:
    // path "-" is standard output; an empty path traces nothing.
    bool open(const std::string& path, std::string* error) { return out_.open(path, error); }
    // Keeps the lines in memory instead (for tests).
    void recordInto(std::vector<std::string>* lines) { out_.recordInto(lines); }
    // Writes out what is buffered and closes the file: false, with the reason, when any line
    // could not be written.
    bool finish(std::string* error) { return out_.finish(error); }

    void text(int x, int y, int fg, int bg, std::string_view s) override;
    void picture(std::string_view name, int x, int y) override;
    void music(std::string_view name) override;
    void voice(std::string_view name) override;
    void stopMusic() override;
    void key(std::string_view key) override;
    void mode(bool graphics) override;
    void print(std::string_view s) override;
    void end(std::string_view reason) override;

private:
    void line(const std::string& s) { out_.line(s); }
    bool active() const { return out_.active(); }
    LineFile out_;
};

// "TEXT" with \" and \\ escaped, every blank kept.
std::string quoted(std::string_view s);

}  // namespace platform
