#pragma once
// How keys are typed into the headless machine, by a script or by a program that decides each
// key: only into a keyboard that the game has been reading, and finding empty, for a whole
// retrace period since it took the previous key, so that no key is swallowed by a flush meant
// for keys typed ahead.
#include <functional>
#include <optional>
#include <string>

#include "platform/kits/Console.h"

namespace platform {

class TypistRule {
public:
    // At a read of an empty keyboard: whether the next key may be typed now.
    bool mayType(Nanos now) {
        if (!emptySince_) emptySince_ = now;
        return now - *emptySince_ >= kRetracePeriod;
    }
    void keyTaken() { emptySince_.reset(); }

private:
    std::optional<Nanos> emptySince_;  // the first empty read since the last key was taken
};

// A console whose keys come from a function asked for each one as the rule allows (tests and
// benchmarks that play by looking at the screen). It shows nothing; decide may throw EndOfRun.
class PilotConsole final : public Console {
public:
    std::function<std::string()> decide;

    void present(const Frame&, Nanos) override {}
    void pollKeyboard(KeyBuffer& buffer, const Frame&, Nanos now) override {
        if (buffer.empty() && rule_.mayType(now)) buffer.push(decide());
    }
    void keyTaken(const std::string&, Nanos) override { rule_.keyTaken(); }
    void textOut(std::string_view) override {}

private:
    TypistRule rule_;
};

}  // namespace platform
