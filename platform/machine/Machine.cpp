#include "platform/machine/Machine.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

Machine::Machine(Clock& clock) : clock_(clock), memory_(kMemorySize, 0) {}

void Machine::reset() {
    ports_.clear();
    devices_.clear();
    handlers_.fill(nullptr);
    std::fill(memory_.begin(), memory_.end(), uint8_t(0));
    arenaTop_ = kArenaStart;
    nextDue_ = 0;
    nextDueKnown_ = false;
    idleCheck_ = nullptr;
    portWatch_ = nullptr;
    inEvents_ = false;
    eventTime_ = 0;
}

void Machine::attach(uint16_t first, uint16_t last, IoDevice& device) {
    nextDueKnown_ = false;
    ports_.push_back({first, last, &device});
    if (std::find(devices_.begin(), devices_.end(), &device) == devices_.end()) devices_.push_back(&device);
}

void Machine::detach(IoDevice& device) {
    nextDueKnown_ = false;
    std::erase_if(ports_, [&](const Mapping& m) { return m.device == &device; });
    std::erase(devices_, &device);
}

uint8_t Machine::in(uint16_t port) {
    nextDueKnown_ = false;
    for (const Mapping& m : ports_)
        if (port >= m.first && port <= m.last) return m.device->in(port);
    return 0xFF;
}

void Machine::out(uint16_t port, uint8_t value) {
    nextDueKnown_ = false;
    if (portWatch_) portWatch_(port, value);
    for (const Mapping& m : ports_)
        if (port >= m.first && port <= m.last) {
            m.device->out(port, value);
            return;
        }
}

Machine::Handler Machine::setIrqHandler(int irq, Handler handler) {
    if (irq < 0 || irq > 15) return {};
    Handler old = handlers_[irq] ? *handlers_[irq] : Handler();
    handlers_[irq] = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
    return old;
}

void Machine::raiseIrq(int irq) {
    if (irq < 0 || irq > 15 || !handlers_[irq]) return;
    // Held while it runs, as the handler may replace itself; a count, not a copy of the handler.
    const std::shared_ptr<const Handler> h = handlers_[irq];
    (*h)();
}

void Machine::runDueEvents(Nanos t) {
    // Events of one device may schedule events of another (a handler writes ports), so the
    // earliest one is looked up afresh each time.
    if (inEvents_) return;  // a handler that waits does not re-enter the event loop
    inEvents_ = true;
    for (;;) {
        IoDevice* next = nullptr;
        Nanos when = kNever;
        for (IoDevice* d : devices_) {
            Nanos e = d->nextEvent();
            if (e < when) {
                when = e;
                next = d;
            }
        }
        if (!next || when > t) {
            nextDue_ = when;  // nothing has moved it since it was looked up
            nextDueKnown_ = true;
            break;
        }
        eventTime_ = when;
        nextDueKnown_ = false;
        next->runEvent(when);
        if (idleCheck_) idleCheck_();
    }
    inEvents_ = false;
}

Nanos Machine::nextDue() {
    if (!nextDueKnown_) {
        nextDue_ = kNever;
        for (IoDevice* d : devices_) nextDue_ = std::min(nextDue_, d->nextEvent());
        nextDueKnown_ = true;
    }
    return nextDue_;
}

void Machine::advanceTo(Nanos t) {
    clock_.sleepUntil(t);
    // A real clock may have gone past t while the game was busy; serve everything up to now.
    const Nanos until = std::max(t, clock_.now());
    if (nextDue() <= until) runDueEvents(until);
}

uint32_t Machine::allocate(uint32_t bytes) {
    uint32_t address = (arenaTop_ + 15u) & ~15u;  // paragraph aligned, as DOS gives memory
    if (bytes > kMemorySize || address > kMemorySize - bytes) throw std::bad_alloc();
    arenaTop_ = address + bytes;
    return address;
}

void Machine::releaseAll() { arenaTop_ = kArenaStart; }

}  // namespace platform
