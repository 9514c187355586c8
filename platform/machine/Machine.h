#pragma once
// The emulated PC behind the kits: an I/O port bus, interrupt lines served in time order,
// conventional memory for DMA, and the one machine clock.
//
// Devices never run on their own thread. Whenever time passes (a wait of the game), the machine
// brings every device up to the new time in order of their due events, and the interrupt handlers
// that the kits installed run then, on the game thread, as the CPU would have run them between two
// instructions of the waiting loop.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/machine/Clock.h"

namespace platform {

class Machine;

class IoDevice {
public:
    virtual ~IoDevice() = default;
    virtual uint8_t in(uint16_t port) = 0;
    virtual void out(uint16_t port, uint8_t value) = 0;
    // The earliest machine time at which the device has something to do; kNever for nothing.
    virtual Nanos nextEvent() const { return kNever; }
    // Does what falls due at time t (t is the value nextEvent gave); may raise interrupts.
    virtual void runEvent(Nanos t) { (void)t; }
};

class Machine {
public:
    static constexpr uint32_t kMemorySize = 1u << 20;  // conventional memory and the HMA hole
    using Handler = std::function<void()>;

    explicit Machine(Clock& clock);
    // Back to the state the constructor leaves: no device on the bus, no interrupt handler,
    // idle check or port watch, every byte of memory 0, the arena empty. The clock is the
    // caller's to wind back. Lets one machine serve many short runs (a megabyte is dearer to
    // map afresh than most runs are to play) with nothing of one run reaching the next.
    void reset();

    Clock& clock() { return clock_; }
    // While due events run, time reads as the event's own moment, so a device or a handler
    // sees the machine as it was then even when the clock jumped (or overslept) past it.
    Nanos now() const { return inEvents_ ? eventTime_ : clock_.now(); }

    // Port bus. Unmapped ports read FFh (a floating bus) and ignore writes.
    void attach(uint16_t first, uint16_t last, IoDevice& device);
    void detach(IoDevice& device);
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);

    // Interrupt lines 0..15. A raised line runs its handler at once if one is installed (the
    // device calls this from runEvent, so the handler sees the machine at the event's time);
    // a line without a handler is masked and the request is dropped.
    Handler setIrqHandler(int irq, Handler handler);  // gives back the old one, like setvect
    void raiseIrq(int irq);

    // Time passes until t (or by dt). Devices' due events run in time order on the way, and
    // after each one the program's idle check runs at that event's moment: a waiting program
    // loops round its check continuously, so what an interrupt asked for is seen at once.
    void advanceTo(Nanos t);
    void advance(Nanos dt) { advanceTo(now() + dt); }
    // The earliest moment at which some device has something to do (kNever: nothing is due).
    Nanos nextDue();
    // The check a waiting program makes in every turn of its loop (the game's pollPoint). It
    // must not let time pass itself.
    void setIdleCheck(Handler check) { idleCheck_ = std::move(check); }

    // Sees every port write, at its machine time (for tests and tools that follow a device).
    using PortWatch = std::function<void(uint16_t port, uint8_t value)>;
    void setPortWatch(PortWatch watch) { portWatch_ = std::move(watch); }

    // Conventional memory, addressed physically (20 bits), for DMA and far pointers.
    uint8_t* memory() { return memory_.data(); }
    const uint8_t* memory() const { return memory_.data(); }
    // Reserves bytes from a simple arena above the first 64 KB; gives the physical address.
    // Freed all at once with releaseAll (the programs allocate once per file load).
    uint32_t allocate(uint32_t bytes);
    void releaseAll();
    // Lets tests put a buffer at a chosen physical address (to cross a 64 KB page on purpose).
    void setArenaTop(uint32_t address) { arenaTop_ = address; }

private:
    struct Mapping {
        uint16_t first, last;
        IoDevice* device;
    };
    void runDueEvents(Nanos t);

    Clock& clock_;
    std::vector<Mapping> ports_;
    std::vector<IoDevice*> devices_;
    std::array<std::shared_ptr<const Handler>, 16> handlers_{};
    std::vector<uint8_t> memory_;
    static constexpr uint32_t kArenaStart = 0x10000;  // where allocate starts
    uint32_t arenaTop_ = kArenaStart;
    // The earliest due event, worked out again only after something that can move it: a port
    // access, an event run, a device plugged in or out.
    Nanos nextDue_ = 0;
    bool nextDueKnown_ = false;
    Handler idleCheck_;
    PortWatch portWatch_;
    bool inEvents_ = false;
    Nanos eventTime_ = 0;
};

}  // namespace platform
