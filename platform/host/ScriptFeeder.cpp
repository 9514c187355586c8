#include "platform/host/ScriptFeeder.h"

#include <algorithm>

namespace platform {

ScriptFeeder::ScriptFeeder(std::vector<ScriptStep> steps, std::vector<uint32_t> timesOfDay)
    : steps_(std::move(steps)), times_(std::move(timesOfDay)) {}

bool ScriptFeeder::feed(KeyBuffer& buffer, Nanos now) {
    ++reads_;
    // Keys with a recorded moment enter at their read whatever the buffer holds, as they did
    // when a player typed them ahead; waits before them only ever delayed typed keys.
    for (;;) {
        size_t at = next_;
        while (at < steps_.size() && steps_[at].key.empty() && !steps_[at].stop) ++at;
        if (at == steps_.size() || steps_[at].atPoll == 0) break;
        const ScriptStep& step = steps_[at];
        if (reads_ < step.atPoll) return true;
        if (step.atTime >= 0 && step.atTime != now && !drifted_) {
            drifted_ = true;
            if (onDrift) onDrift(step.position, now, step.atTime);
        }
        next_ = at + 1;
        if (step.stop) return false;
        buffer.push(step.key);
    }
    return feedTyped(buffer, now);
}

// The typist: a key once the game has found the keyboard empty for a retrace since it took the
// previous one, and not before the <wait N> given ahead of it has passed.
bool ScriptFeeder::feedTyped(KeyBuffer& buffer, Nanos now) {
    if (!buffer.empty()) return true;
    const bool mayType = typist_.mayType(now);
    if (!waitsTaken_) {
        for (; next_ < steps_.size() && steps_[next_].key.empty() && !steps_[next_].stop; ++next_)
            notBefore_ = std::max(notBefore_, lastTaken_) + steps_[next_].waitRetraces * kRetracePeriod;
        waitsTaken_ = true;
    }
    if (!mayType || now < notBefore_) return true;
    if (next_ >= steps_.size()) return false;
    if (steps_[next_].atPoll != 0) return true;  // a recorded key after waits: the loop above
    buffer.push(steps_[next_++].key);
    return true;
}

void ScriptFeeder::keyTaken(Nanos now) {
    typist_.keyTaken();
    lastTaken_ = now;
    notBefore_ = now;
    waitsTaken_ = false;
}

std::optional<uint32_t> ScriptFeeder::nextTimeOfDay() {
    if (nextTime_ >= times_.size()) return std::nullopt;
    return times_[nextTime_++];
}

}  // namespace platform
