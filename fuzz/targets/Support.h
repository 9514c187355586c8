#pragma once
// What several targets share: a host that shows and types nothing, for the targets that drive
// one kit alone, and writing a file for the kits that read theirs from a folder.
#include <filesystem>
#include <span>

#include "platform/kits/Console.h"
#include "platform/machine/Machine.h"

namespace fuzzing {

class QuietConsole final : public platform::Console {
public:
    void present(const platform::Frame&, platform::Nanos) override {}
    void pollKeyboard(platform::KeyBuffer&, const platform::Frame&, platform::Nanos) override {}
    void textOut(std::string_view) override {}
};

// One machine for the whole run of a target: its megabyte of memory costs more to make than most
// inputs cost to run. Each input takes it at power-on (the clock at 0, no device, no interrupt
// handler, the memory clear), puts fresh devices and kits on it and takes them off again,
// giving back the memory it used, cleared; so nothing of one input reaches the next.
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

}  // namespace fuzzing
