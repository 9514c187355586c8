#pragma once
// The whole emulated PC: the machine, its devices and the kits on top of them. A host builds
// one and hands the kits to the game; nothing here knows which host it runs on. The chips are
// plugged in behind the kits, out of the game's sight: it reaches them only through the kits'
// ports and interrupts, as the DOS program did.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/kits/Console.h"
#include "platform/kits/DataDirectory.h"
#include "platform/kits/Dos.h"
#include "platform/kits/FmMusic.h"
#include "platform/kits/Graphics.h"
#include "platform/kits/SbVoc.h"
#include "platform/kits/TimeTrap.h"
#include "platform/machine/Machine.h"

namespace platform {

class Mixer;

struct PcConfig {
    std::filesystem::path dataDir;
    std::filesystem::path driveC;
    bool soundHardware = true;  // an FM chip at 388h and a Sound Blaster
    Mixer* mixer = nullptr;     // where their sound goes; null: nowhere
    uint16_t sbPort = 0x220;
    int sbIrq = 7;
};

class Pc {
public:
    Pc(Clock& clock, Console& console, Trace& trace, const PcConfig& config);
    // Built on a machine that outlives it, given at power-on (Machine::reset) and left with no
    // device on it; for runs that build many PCs in a row on one machine.
    Pc(Machine& machine, Console& console, Trace& trace, const PcConfig& config);
    ~Pc();

    // A message for the player outside the game's screen, through the host.
    void report(std::string_view message) { console_.report(message); }

private:
    Pc(std::unique_ptr<Machine> own, Machine* borrowed, Console& console, Trace& trace,
       const PcConfig& config);
    std::unique_ptr<Machine> ownMachine_;  // null when the machine is borrowed
    Console& console_;

public:
    Machine& machine;
    DataDirectory data;
    Graphics graphics;
    Dos dos;
    TimeTrap timeTrap;
    FmMusic fmMusic;
    SbVoc sbVoc;
    Trace& trace;

private:
    struct Devices;  // the motherboard's timer and DMA controller, and the sound cards
    std::unique_ptr<Devices> devices_;
};

}  // namespace platform
