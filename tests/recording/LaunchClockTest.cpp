// The windowed game's clock from launch: the unseen start costs no wall time, the first picture
// starts the pace, and a window that came late never makes the first frames race.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/host/LaunchClock.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Wall = LaunchClock::Wall;

// Runs any callable once and returns the wall time it took; the tests pass lambdas that capture
// the clock by reference, so the step moves that same clock on.
Wall::duration timeOf(auto&& step) {
    const auto start = Wall::now();
    step();
    return Wall::now() - start;
}

TEST(LaunchClock, BeforeTheFirstPictureWaitsCostNoWallTime) {
    LaunchClock clock;
    // Five seconds of machine time are asked for, and one second of wall time is a loose bound
    // that a busy computer still meets.
    EXPECT_LT(timeOf([&] { clock.sleepUntil(5 * kSecond); }), 1s);
    EXPECT_EQ(clock.now(), 5 * kSecond);
    clock.sleepUntil(kSecond);  // the past: nothing happens
    EXPECT_EQ(clock.now(), 5 * kSecond);
}

TEST(LaunchClock, AQuickWindowShowsTheFirstPictureNoEarlierThanTheMachineReachesIt) {
    LaunchClock clock;
    clock.sleepUntil(80 * kMillisecond);
    // The 80 ms count from the clock's construction, a little before this timing starts, so the
    // bound leaves 20 ms of slack.
    EXPECT_GE(timeOf([&] { clock.startPacing(); }), 60ms);
    EXPECT_EQ(clock.now(), 80 * kMillisecond);
    // From 80 to 130 ms the machine has 50 ms to go; once paced, the wait must take real time, and
    // 30 ms is enough to tell it from an unpaced one.
    EXPECT_GE(timeOf([&] { clock.sleepUntil(130 * kMillisecond); }), 30ms);
    EXPECT_EQ(clock.now(), 130 * kMillisecond);
}

TEST(LaunchClock, ALateWindowStartsThePaceWhenItComesInsteadOfRacing) {
    LaunchClock clock(Wall::now() - 10s);  // the window took far longer than the unseen start
    clock.sleepUntil(80 * kMillisecond);
    // Launch plus 80 ms is long past here, so starting the pace has nothing to wait for.
    EXPECT_LT(timeOf([&] { clock.startPacing(); }), 1s);
    EXPECT_EQ(clock.now(), 80 * kMillisecond);
    EXPECT_GE(timeOf([&] { clock.sleepUntil(130 * kMillisecond); }), 30ms);  // seen being drawn
}

TEST(LaunchClock, TimePausedBeforeThePaceStartsDoesNotCount) {
    LaunchClock clock;
    clock.sleepUntil(50 * kMillisecond);
    clock.pause();
    // The pause is longer than the 50 ms the machine has run. If it counted, launch plus 50 ms
    // would already be over and startPacing would return at once, under the 20 ms bound.
    std::this_thread::sleep_for(300ms);
    clock.resume();
    EXPECT_GE(timeOf([&] { clock.startPacing(); }), 20ms);  // launch + 50 ms still to come
}

struct CountingWindow final : Console {
    int presents = 0, polls = 0;
    Wall::time_point presentedAt;
    Wall::duration painting{};  // how long a present takes
    void present(const Frame&, Nanos) override {
        std::this_thread::sleep_for(painting);
        // The moment is noted after the painting sleep, so presentedAt marks the end of a present,
        // not its beginning.
        ++presents, presentedAt = Wall::now();
    }
    void pollKeyboard(KeyBuffer&, const Frame&, Nanos) override { ++polls; }
    void textOut(std::string_view) override {}
};

TEST(FirstPictureWatch, BlackFramesLeaveTheStartUnpacedAndThePictureOrAKeyReadStartsIt) {
    struct Case {
        const char* what;
        void (*make)(Frame&);
        bool paces;
    };
    // A palette entry is three bytes, so 3 * 9 is the first component of colour 9. The cleared
    // mode lights that colour but no pixel uses it; the last case has one pixel of colour 9 with
    // its third component at 1, the least that is not black.
    const Case cases[] = {
        {"the text screen", [](Frame& f) { f.pixels.fill(7), f.palette.fill(40); }, false},
        {"a cleared mode", [](Frame& f) { f.graphicsMode = true, f.palette.fill(0), f.palette[3 * 9] = 63; },
         false},
        {"a picture with the display off",
         [](Frame& f) { f.graphicsMode = true, f.displayOn = false, f.pixels.fill(9), f.palette.fill(63); },
         false},
        {"one lit pixel",
         [](Frame& f) { f.graphicsMode = true, f.pixels[1000] = 9, f.palette[3 * 9 + 2] = 1; }, true},
    };
    for (const Case& c : cases) {
        // With the launch an hour back, starting the pace never has to wait, and a new clock for
        // each case keeps one case's pacing out of the next.
        LaunchClock clock(Wall::now() - 1h);
        auto window = std::make_unique<CountingWindow>();
        // The reference is taken before the pointer is moved into the watch; it stays good for as
        // long as the watch keeps the window.
        CountingWindow& seen = *window;
        FirstPictureWatch watch(std::move(window), clock);
        auto frame = std::make_unique<Frame>();
        c.make(*frame);
        watch.present(*frame, 0);
        EXPECT_EQ(clock.pacing(), c.paces) << c.what;
        // The frame reaches the window whether or not it starts the pace.
        EXPECT_EQ(seen.presents, 1) << c.what;
    }
    LaunchClock clock(Wall::now() - 1h);
    FirstPictureWatch watch(std::make_unique<CountingWindow>(), clock);
    KeyBuffer keys;
    // The frame is a fresh one and nothing was presented, so only the keyboard read can have
    // started the pace.
    watch.pollKeyboard(keys, *std::make_unique<Frame>(), 0);  // a game waiting for the player
    EXPECT_TRUE(clock.pacing());
}

TEST(FirstPictureWatch, TheFirstPictureIsPaintedAtMostASleepSliceEarlyAndPacedFromItsMoment) {
    const auto launch = Wall::now();
    LaunchClock clock(launch);
    auto window = std::make_unique<CountingWindow>();
    CountingWindow& seen = *window;
    FirstPictureWatch watch(std::move(window), clock);
    auto frame = std::make_unique<Frame>();
    frame->graphicsMode = true, frame->pixels.fill(1), frame->palette[3] = 63;
    clock.sleepUntil(100 * kMillisecond);  // the unseen start, done at once
    watch.present(*frame, clock.now());
    // Painting may begin up to one sleep slice before the 100 ms are reached, but the next check
    // wants the full 100 ms gone by the time present returns.
    EXPECT_GE(seen.presentedAt - launch, 100ms - std::chrono::nanoseconds(RealClock::kSleepSlice));
    EXPECT_GE(Wall::now() - launch, 100ms);
    EXPECT_TRUE(clock.pacing());
}

TEST(FirstPictureWatch, ALateWindowPacesFromWhenItStartsPaintingTheFirstPicture) {
    LaunchClock clock(Wall::now() - 1h);
    auto window = std::make_unique<CountingWindow>();
    window->painting = 200ms;  // a slow window system
    FirstPictureWatch watch(std::move(window), clock);
    auto frame = std::make_unique<Frame>();
    frame->graphicsMode = true, frame->pixels.fill(1), frame->palette[3] = 63;
    clock.sleepUntil(100 * kMillisecond);
    // Painting takes 200 ms. Were the pace counted from its end, the wait to 350 ms would last the
    // whole 250 ms and break the 200 ms bound below.
    watch.present(*frame, clock.now());
    // The next frame is due 250 ms after the first began to be painted, 50 ms from now.
    EXPECT_LT(timeOf([&] { clock.sleepUntil(350 * kMillisecond); }), 200ms);
}

}  // namespace
}  // namespace platform
