// Drawing takes machine time, and the screen shows each retrace that passes while it draws.
#include <algorithm>
#include <optional>

#include "tests/timing/TimingRig.h"

namespace timing_tests {
namespace {

size_t litPixels(const Frame& frame) {
    return size_t(std::count_if(frame.pixels.begin(), frame.pixels.end(), [](uint8_t p) { return p != 0; }));
}

bool isBurstColour(uint8_t p) { return p >= 128 && p <= 135; }

size_t burstPixels(const Frame& frame) {
    return size_t(std::count_if(frame.pixels.begin(), frame.pixels.end(), isBurstColour));
}

// Past the title and the instructions; the sweep runs, and the run ends at the briefing.
TEST(DrawingTime, TheSweepAfterTheInstructionsIsSeenLineByLine) {
    TimingRig rig("a b");
    std::vector<size_t> lit;  // what each screen shown during the sweep still had lit
    std::vector<Frame> shown;
    rig.console->onPresent = [&](const Frame& frame, Nanos) {
        if (rig.console->keysTaken < 2 || (!lit.empty() && lit.back() == 0)) return;
        lit.push_back(litPixels(frame));
        shown.push_back(frame);
    };
    EXPECT_EQ(rig.runProgram(), "script");
    ASSERT_GE(lit.size(), 2u);
    // Every retrace of the sweep shows less of the picture than the one before; it lasts about
    // 0.3 s, so well over ten of them show it half done.
    size_t between = 0;
    for (size_t i = 1; i < lit.size(); ++i) {
        EXPECT_LE(lit[i], lit[i - 1]) << i;
        if (lit[i] > 0 && lit[i] < lit[0]) ++between;
    }
    EXPECT_GE(between, 12u);
    // Half way, both halves are black from their left edges and lit further right.
    const Frame& middle = shown[shown.size() / 2];
    auto column = [&](int x) {
        for (int y = 0; y < platform::kScreenHeight; ++y)
            if (middle.pixels[size_t(y) * platform::kScreenWidth + size_t(x)] != 0) return false;
        return true;
    };
    EXPECT_TRUE(column(0) && column(100) && column(320) && column(420));
    size_t litRight = 0;
    for (int y = 0; y < platform::kScreenHeight; ++y)
        for (int x : {300, 310, 620, 630})
            litRight += middle.pixels[size_t(y) * platform::kScreenWidth + size_t(x)] != 0;
    EXPECT_GT(litRight, 0u);
}

// A key pressed while the burst is still being drawn ends the title's wait at once: nothing
// is flushed, since no key has been read yet.
TEST(DrawingTime, AKeyPressedDuringTheTitleBurstEndsTheTitle) {
    TimingRig rig("");
    size_t burstWhenPressed = 0, burstAtFirstRead = 0;
    rig.console->onPoll = [&](const Frame& frame) {
        if (burstAtFirstRead == 0) burstAtFirstRead = burstPixels(frame);
    };
    rig.console->onPresent = [&](const Frame& frame, Nanos) {
        const size_t burst = burstPixels(frame);
        if (burstWhenPressed == 0 && burst > 0) {
            burstWhenPressed = burst;
            rig.console->pressNow = "k";
        }
    };
    EXPECT_EQ(rig.runProgram(), "script");
    ASSERT_GT(burstWhenPressed, 0u) << "no retrace showed the burst while it was drawn";
    EXPECT_LT(burstWhenPressed, burstAtFirstRead) << "the burst was already complete";
    const long key = rig.find("key k");
    ASSERT_GE(key, 0);
    const long instructions =
        rig.find("text 115 300 3 0 \"                   INSTRUCTIONS                        \"");
    EXPECT_GT(instructions, key);
    EXPECT_EQ(rig.console->keysTaken, 1);
}

// The closing text and its stars come on the screen in one frame, wherever in a retrace period
// the win falls: no retrace shows the text without its stars, or the stars without all the text.
TEST(DrawingTime, TheClosingTextAppearsTogetherWithItsStars) {
    struct Shown {
        size_t text = 0, stars = 0;
    };
    auto count = [](const Frame& frame) {
        Shown s;
        for (uint8_t p : frame.pixels) {
            s.text += p == 9;
            s.stars += p >= 21 && p <= 30;
        }
        return s;
    };
    for (Nanos offset = 0; offset < platform::kRetracePeriod; offset += platform::kRetracePeriod / 12) {
        SCOPED_TRACE(offset);
        TimingRig rig("");             // the run ends at the closing screen's first keyboard read
        std::vector<Shown> shown;      // every frame a retrace showed while the kit drew
        std::optional<Shown> closing;  // the screen complete, as the game waits for its key
        rig.console->onPresent = [&](const Frame& frame, Nanos) {
            if (frame.graphicsMode && frame.displayOn) shown.push_back(count(frame));
        };
        rig.console->onPoll = [&](const Frame& frame) {
            if (!closing) closing = count(frame);
        };
        std::vector<uint8_t> font;
        ASSERT_TRUE(rig.pc->data.read("space.fnt", font));
        rig.game->gfx().installFont(font);
        rig.pc->machine.advanceTo(offset);
        EXPECT_THROW(rig.game->winGame(), platform::EndOfRun);
        ASSERT_TRUE(closing);
        ASSERT_GT(closing->text, 0u);
        ASSERT_GT(closing->stars, 900u);
        for (const Shown& s : shown) {
            if (s.text == 0 && s.stars == 0) continue;  // before the closing screen
            EXPECT_EQ(s.text, closing->text);
            EXPECT_EQ(s.stars, closing->stars);
        }
    }
}

}  // namespace
}  // namespace timing_tests
