#pragma once
// A host as the launch sees it: the clock, the console and the sound a machine runs on, made for
// a run's options, and what is done with the run's outputs when the game has ended. One class per
// host (the window, headless, the page), each in its host's folder; launch/Launch.cpp builds the
// machine on it and runs the game.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/host/Options.h"
#include "platform/host/speech/SpeechKey.h"
#include "platform/host/speech/Voice.h"
#include "platform/kits/Console.h"
#include "platform/machine/Clock.h"

namespace platform {

class Mixer;
class Pc;
struct ScriptFacts;

// How the game's run ended.
struct Ending {
    int status = 0;      // the program's exit status so far
    std::string reason;  // an end from outside the game ("quit", "script"); "" when the game ended
    std::string error;   // why the game could not go on; "" when it could
};

class Host {
public:
    virtual ~Host() = default;
    // Makes the clock, the console and the sound for the options; nothing when it could, or
    // the exit status. A recording being replayed may change the options (its seed).
    virtual std::optional<int> open(Options& options, std::chrono::steady_clock::time_point launched) = 0;
    virtual Clock& clock() = 0;
    virtual Console& console() = 0;
    virtual Trace& trace() = 0;
    virtual bool soundCard() const = 0;  // whether the machine has one
    virtual Mixer* mixer() = 0;          // where the card's sound goes; null: nowhere
    // The machine a script or a recording names, to build the same one; null: none named.
    virtual const ScriptFacts* facts() const { return nullptr; }
    // The machine is built: anything of the host that needs it.
    virtual void attach(Pc&) {}
    // The game has ended: the host's outputs written, the player told; the exit status.
    virtual int finish(Pc& pc, const Ending& ending) = 0;
    // The narrator's voice on this host, where the options ask for speech; null: no narrator.
    // Made by open(); the narrator's keys pressed on the host go to the function given here.
    virtual Voice* voice() { return nullptr; }
    virtual void onSpeechKey(std::function<void(SpeechKey)> press) { (void)press; }
    // One message for the player.
    virtual void tell(const std::string& message) { reportToPlayer(message); }
    // The recording stopped, for the reason given: shown at once where the host can (the
    // window's title bar). The launch tells it again, and fails the run, at the end.
    virtual void recordingFailed(const std::string& why) { (void)why; }
};

}  // namespace platform
