#include "platform/host/ScriptFeeder.h"

#include <algorithm>

namespace platform {

ScriptFeeder::ScriptFeeder(KeyScriptReader steps, std::vector<uint32_t> timesOfDay)
    : steps_(std::move(steps)), times_(std::move(timesOfDay)) {}

// Waits in a row add up: each starts where the one before it ended.
void ScriptFeeder::lookAhead() {
    if (ahead_) return;
    ahead_ = true;
    for (next_ = steps_.next(); next_ && next_->key.empty() && next_->hostKey.empty() && !next_->stop;
         next_ = steps_.next())
        waitAhead_ = std::max<int64_t>(waitAhead_, 0) + next_->waitRetraces;
}

bool ScriptFeeder::feed(KeyBuffer& buffer, Nanos now) {
    ++reads_;
    // Keys with a recorded moment enter at their read whatever the buffer holds, as they did
    // when a player typed them ahead; waits before them only ever delayed typed keys.
    for (;;) {
        lookAhead();
        if (!next_ || next_->atPoll == 0) break;
        if (reads_ < next_->atPoll) return true;
        if (next_->atTime >= 0 && next_->atTime != now && !drifted_) {
            drifted_ = true;
            if (onDrift) onDrift(next_->position, now, next_->atTime);
        }
        if (next_->stop) return false;
        buffer.push(next_->key);
        ahead_ = false;
        waitAhead_ = -1;
    }
    return feedTyped(buffer, now);
}

// The typist: a key once the game has found the keyboard empty for a retrace since it took the
// previous one, and not before the <wait N> given ahead of it has passed.
bool ScriptFeeder::feedTyped(KeyBuffer& buffer, Nanos now) {
    if (!buffer.empty()) return true;
    const bool mayType = typist_.mayType(now);
    if (!waitsTaken_) {
        if (waitAhead_ >= 0) notBefore_ = std::max(notBefore_, lastTaken_) + waitAhead_ * kRetracePeriod;
        waitAhead_ = -1;
        waitsTaken_ = true;
    }
    if (!mayType || now < notBefore_) return true;
    if (!next_) return false;
    ahead_ = false;
    if (!next_->hostKey.empty()) {
        // Nothing entered the buffer: the key after it is typed at a later read, and a wait
        // given before that key counts from here.
        if (onHostKey) onHostKey(next_->hostKey);
        lastTaken_ = notBefore_ = now;
        waitsTaken_ = false;
        return true;
    }
    buffer.push(next_->key);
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
