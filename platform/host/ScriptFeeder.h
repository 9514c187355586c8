#pragma once
// Puts the keys of a script into the keyboard buffer, each at its moment: a recorded key at the
// very keyboard read at which it entered the buffer when it was recorded, any other key by the
// typist rule (and after its <wait N>). Also hands out the script's times of day in order.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/host/KeyScript.h"
#include "platform/host/Typist.h"
#include "platform/kits/Console.h"

namespace platform {

class ScriptFeeder {
public:
    ScriptFeeder(KeyScriptReader steps, std::vector<uint32_t> timesOfDay);

    // At the game's next keyboard read, before it looks into the buffer. False when the script
    // is used up there: the run (or the replay) ends at this read.
    bool feed(KeyBuffer& buffer, Nanos now);
    void keyTaken(Nanos now);
    // The next recorded time of day; nothing once they are all handed out.
    std::optional<uint32_t> nextTimeOfDay();

    // Told once when a recorded key's read comes at another machine time than was recorded:
    // the byte offset of its moment in the script, the time now and the recorded one.
    std::function<void(size_t position, Nanos now, Nanos recorded)> onDrift;
    // A key the host keeps for itself, pressed by the script where the typist would type a key;
    // the keyboard buffer never holds it.
    std::function<void(const std::string& name)> onHostKey;

private:
    bool feedTyped(KeyBuffer& buffer, Nanos now);
    // Reads ahead to the next key or stop, adding up the waits before it.
    void lookAhead();

    KeyScriptReader steps_;
    std::optional<ScriptStep> next_;  // the next key or stop, read ahead
    bool ahead_ = false;              // next_ and waitAhead_ are read
    int64_t waitAhead_ = -1;          // retraces of the waits before next_; -1: none
    std::vector<uint32_t> times_;
    size_t nextTime_ = 0;
    int64_t reads_ = 0;  // keyboard reads so far, this one included
    bool drifted_ = false;

    TypistRule typist_;
    Nanos lastTaken_ = 0;
    Nanos notBefore_ = 0;  // a <wait N> holds the next typed key until then
    bool waitsTaken_ = false;
};

}  // namespace platform
