#pragma once
// Where the narrator's utterances go: a speech synthesizer, the page's voice and live region, a
// transcript. A voice never blocks the game: say() queues, stop() cuts what is queued or being
// spoken. Both are called on the game thread.
#include <string>

#include "platform/machine/Clock.h"

namespace platform {

class Voice {
public:
    virtual ~Voice() = default;
    // One utterance, as the screen wrote it (synthesizers read it through spokenForm).
    virtual void say(const std::string& text, Nanos now) = 0;
    // Silence now: what is being said and what is queued is dropped.
    virtual void stop(Nanos now) = 0;
};

// The speaking pace, from -100 (slowest) through 0 (the voice's own) to 100 (fastest), as
// speech-dispatcher counts it.
constexpr int kSlowestSpeech = -100, kFastestSpeech = 100;

// The text as a synthesizer should read it: the symbols of the game's choices named ("A-@"
// becomes "A- AT SIGN"), runs of blanks made one. Screen readers name symbols themselves.
std::string spokenForm(const std::string& text);

}  // namespace platform
