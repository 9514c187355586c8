#pragma once
// The narrator wired into a run: the PC is given trace(), which tells both the run's own trace
// and the narrator; the narrator reads the time from the machine once it is built. The voice is
// the host's.
#include "platform/host/TraceTee.h"
#include "platform/host/speech/Narrator.h"
#include "platform/machine/Machine.h"

namespace platform {

class Narration {
public:
    Narration(Voice& voice, Trace& runTrace)
        : narrator_(voice, [this] { return machine_ ? machine_->now() : 0; }), tee_(runTrace, narrator_) {}

    Trace& trace() { return tee_; }
    Narrator& narrator() { return narrator_; }
    void listenOn(const Machine& machine) { machine_ = &machine; }

private:
    const Machine* machine_ = nullptr;
    Narrator narrator_;
    TraceTee tee_;
};

}  // namespace platform
