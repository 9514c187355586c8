#pragma once
// What several targets share: a host that shows and types nothing, for the targets that drive
// one kit alone, and writing a file for the kits that read theirs from a folder.
#include <filesystem>
#include <span>
#include <vector>

#include "platform/kits/Console.h"
#include "platform/machine/Machine.h"

namespace fuzzing {

class QuietConsole final : public platform::Console {
public:
    void present(const platform::Frame&, platform::Nanos) override {}
    void pollKeyboard(platform::KeyBuffer&, const platform::Frame&, platform::Nanos) override {}
    void textOut(std::string_view) override {}
};

// One machine for the whole run of a target: its megabyte of memory costs more to map afresh
// than most inputs cost to run. Each input takes it at power-on (the clock at 0, no device, no
// interrupt handler, the memory clear) and puts fresh devices and kits on it; at the end of the
// input the machine is reset and the clock wound back, so nothing of one input reaches the next
// and a finding replays from its one input alone.
class SharedMachine {
public:
    SharedMachine();
    ~SharedMachine();
    platform::Machine& operator*() { return machine(); }
    platform::Machine* operator->() { return &machine(); }
    static platform::Machine& machine();
};

// Writes bytes into a file, replacing it.
void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
// A file's bytes; none when it cannot be read.
std::vector<uint8_t> readFile(const std::filesystem::path& path);

}  // namespace fuzzing
