// The window's replay, against a stand-in for the window: the recorded keys reach the game, the
// player's do not until the replay is left (Esc, then Y) or runs out.
#include <gtest/gtest.h>

#include <map>

#include "platform/host/ReplayConsole.h"

namespace {

using platform::KeyBuffer;
using platform::Nanos;

// Types the given keys at the given polls, as a player at the window would; keeps the titles.
class PlayerAtTheWindow final : public platform::Console {
public:
    std::multimap<int, std::string> typing;  // poll (from 1) -> key
    int polls = 0;
    uint32_t clock = 4242;

    void present(const platform::Frame&, Nanos) override {}
    void pollKeyboard(KeyBuffer& buffer, const platform::Frame&, Nanos) override {
        ++polls;
        auto [from, to] = typing.equal_range(polls);
        for (auto k = from; k != to; ++k) buffer.push(k->second);
    }
    void textOut(std::string_view) override {}
    uint32_t timeOfDay() override { return clock; }
};

struct Replay {
    PlayerAtTheWindow player;
    std::unique_ptr<platform::ReplayConsole> replay;
    std::vector<std::string> titles;
    platform::Frame frame;

    explicit Replay(const std::string& recording) {
        auto script = platform::KeyScript::read(recording, nullptr);
        replay =
            std::make_unique<platform::ReplayConsole>(player, script->reader(), script->facts().timesOfDay);
        replay->say = [this](const std::string& t) { titles.push_back(t); };
    }
    // What the game reads at its next keyboard read: a key or "".
    std::string read() {
        KeyBuffer buffer;
        replay->pollKeyboard(buffer, frame, 0);
        if (buffer.empty()) return {};
        std::string key = buffer.pop();
        replay->keyTaken(key, 0);
        return key;
    }
};

TEST(ReplayConsole, EscAnsweredNoKeepsTheReplayAndNeitherKeyReachesTheGame) {
    Replay r("<time 01:02:03.04> <at 2> a <at 6> b");
    r.player.typing = {{1, "x"}, {3, "\x1b"}, {4, "n"}};
    EXPECT_EQ(r.read(), "");   // read 1: the player's x is held back
    EXPECT_EQ(r.read(), "a");  // read 2
    EXPECT_EQ(r.read(), "");   // read 3: Esc asks, the answer comes at the host's next look
    EXPECT_TRUE(r.replay->replaying());
    EXPECT_EQ(r.read(), "");
    EXPECT_EQ(r.read(), "");
    EXPECT_EQ(r.read(), "b");  // the game's sixth read, as recorded
    EXPECT_EQ(r.replay->timeOfDay(), 372304u);
    const std::vector<std::string> titles = {platform::ReplayConsole::kWatching,
                                             platform::ReplayConsole::kAsking,
                                             platform::ReplayConsole::kWatching};
    EXPECT_EQ(r.titles, titles);
}

TEST(ReplayConsole, EscAnsweredYesHandsTheKeyboardBackAtOnce) {
    Replay r("<at 5> a");
    r.player.typing = {{1, "\x1b"}, {2, "y"}, {3, "z"}};
    EXPECT_EQ(r.read(), "");
    EXPECT_FALSE(r.replay->replaying());
    EXPECT_EQ(r.read(), "z");  // the player's own key
    EXPECT_EQ(r.read(), "");   // the recorded a never comes
    EXPECT_EQ(r.titles.back(), "");
    EXPECT_EQ(r.replay->timeOfDay(), 4242u);  // the host's clock from now on
}

TEST(ReplayConsole, TheRecordingRunningOutHandsTheKeyboardBack) {
    Replay r("<at 1> a <stop 3>");
    r.player.typing = {{2, "q"}, {4, "w"}};
    EXPECT_EQ(r.read(), "a");
    EXPECT_EQ(r.read(), "");  // q: still the replay's
    EXPECT_EQ(r.read(), "");  // the recorded run ended here
    EXPECT_FALSE(r.replay->replaying());
    EXPECT_EQ(r.read(), "w");
}

}  // namespace
