#pragma once
// Plays a recording in a live host (the window): the recorded keys reach the game at their
// recorded keyboard reads while the host keeps showing frames, and the player's own keys are
// held back. Esc asks whether to leave the replay; leaving it, or the recording running out,
// hands the keyboard back to the player, and the game goes on from where the replay stood.
#include <functional>
#include <string>
#include <vector>

#include "platform/host/ScriptFeeder.h"
#include "platform/kits/Console.h"

namespace platform {

class ReplayConsole final : public Console {
public:
    ReplayConsole(Console& host, KeyScriptReader steps, std::vector<uint32_t> timesOfDay);

    // Shows one line to whoever watches (the window's title); empty: the host's own title.
    std::function<void(const std::string&)> say;
    // Lets the host breathe while the replay waits for an answer (the window sleeps a little).
    std::function<void()> idle;

    bool replaying() const { return replaying_; }
    // Told once when a recorded key's read comes at another machine time than was recorded.
    void onDrift(std::function<void(size_t position, Nanos now, Nanos recorded)> tell) {
        feeder_.onDrift = std::move(tell);
    }

    void present(const Frame& frame, Nanos now) override { host_.present(frame, now); }
    void pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) override;
    void keyTaken(const std::string& key, Nanos now) override;
    void textOut(std::string_view text) override { host_.textOut(text); }
    bool hasDisplay() const override { return host_.hasDisplay(); }
    void report(std::string_view message) override { host_.report(message); }
    uint32_t timeOfDay() override;

    static constexpr const char* kWatching = "space4 - replay (Esc: leave it)";
    static constexpr const char* kAsking = "space4 - leave the replay and play from here? (Y/N)";

private:
    bool askToLeave(const Frame& frame, Nanos now);
    void handOver();

    Console& host_;
    ScriptFeeder feeder_;
    bool replaying_ = true;
    bool announced_ = false;
};

}  // namespace platform
