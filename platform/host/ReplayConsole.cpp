#include "platform/host/ReplayConsole.h"

namespace platform {

ReplayConsole::ReplayConsole(Console& host, KeyScriptReader steps, std::vector<uint32_t> timesOfDay)
    : host_(host), feeder_(std::move(steps), std::move(timesOfDay)) {}

void ReplayConsole::pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) {
    if (!replaying_) {
        host_.pollKeyboard(buffer, frame, now);
        return;
    }
    if (!announced_ && say) say(kWatching);
    announced_ = true;
    // The host goes on showing frames and watching the window; what the player types there
    // does not reach the game, except Esc, which asks to leave.
    KeyBuffer typed;
    host_.pollKeyboard(typed, frame, now);
    while (!typed.empty())
        if (typed.pop() == "\x1b" && askToLeave(frame, now)) return handOver();
    if (!feeder_.feed(buffer, now)) handOver();
}

// The game stands still until the answer: no machine time passes meanwhile. The host is told
// that time goes on, a retrace a turn, so that it keeps looking at the window.
bool ReplayConsole::askToLeave(const Frame& frame, Nanos now) {
    if (say) say(kAsking);
    for (Nanos asking = now;; asking += kRetracePeriod) {
        KeyBuffer answer;
        host_.pollKeyboard(answer, frame, asking);
        if (!answer.empty()) {
            const std::string key = answer.pop();
            const bool leave = key == "y" || key == "Y";
            if (!leave && say) say(kWatching);
            return leave;
        }
        if (idle) idle();
    }
}

void ReplayConsole::handOver() {
    replaying_ = false;
    if (say) say("");
}

void ReplayConsole::keyTaken(const std::string& key, Nanos now) {
    if (replaying_) feeder_.keyTaken(now);
    host_.keyTaken(key, now);
}

uint32_t ReplayConsole::timeOfDay() {
    if (replaying_)
        if (auto recorded = feeder_.nextTimeOfDay()) return *recorded;
    return host_.timeOfDay();
}

}  // namespace platform
