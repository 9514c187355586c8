#pragma once
// The page's voice for the narrator: each utterance goes to the page's live region, which
// screen readers read, and to the browser's speech synthesis where the player has it on.
#include "platform/host/speech/Voice.h"

namespace platform {

class PageVoice final : public Voice {
public:
    void say(const std::string& text, Nanos now) override;
    void stop(Nanos now) override;
};

}  // namespace platform
