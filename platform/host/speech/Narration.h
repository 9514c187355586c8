#pragma once
// The narrator wired into a run: the PC is given trace(), which tells both the run's own trace
// and the narrator; the narrator reads the time from the machine once it is built.
#include <memory>
#include <string>

#include "platform/host/TraceTee.h"
#include "platform/host/speech/Narrator.h"
#include "platform/machine/Machine.h"

namespace platform {

class Narration {
public:
    Narration(std::unique_ptr<Voice> voice, Trace& runTrace)
        : voice_(std::move(voice)),
          narrator_(*voice_, [this] { return machine_ ? machine_->now() : 0; }),
          tee_(runTrace, narrator_) {}

    Trace& trace() { return tee_; }
    Narrator& narrator() { return narrator_; }
    void listenOn(const Machine& machine) { machine_ = &machine; }
    // A host key by its key script name; other names are not the narrator's.
    void pressNamed(const std::string& name) {
        SpeechKey key;
        if (speechKeyNamed(name, key)) narrator_.press(key);
    }

private:
    std::unique_ptr<Voice> voice_;
    const Machine* machine_ = nullptr;
    Narrator narrator_;
    TraceTee tee_;
};

}  // namespace platform
