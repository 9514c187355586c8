// How soon the window shows its first picture, and what presenting and polling cost.
//
// Needs a display: run under Xvfb, e.g. xvfb-run -a build/bench_window_first_frame
// Target: the first frame on screen at most 200 ms after the program starts.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/host/sdl/SdlConsole.h"

using namespace platform;

namespace {

constexpr Nanos kTarget = 200 * kMillisecond;

// How long ago the kernel started this process (to 1/CLK_TCK s), or -1 if unknown.
Nanos processAge() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    // Field 22 of the file is the start time; fields 3.. follow the command name.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) startTicks = std::stoull(field);
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const Nanos now = Nanos(boot.tv_sec) * kSecond + boot.tv_nsec;
    return now - Nanos(startTicks) * kSecond / sysconf(_SC_CLK_TCK);
}

double ms(Nanos n) { return double(n) / double(kMillisecond); }

void paintTestPicture(Frame& frame) {
    frame.graphicsMode = true;
    for (int i = 0; i < 256; ++i) {
        frame.palette[3 * i] = uint8_t(i & 63);
        frame.palette[3 * i + 1] = uint8_t((i >> 2) & 63);
        frame.palette[3 * i + 2] = uint8_t(63 - (i & 63));
    }
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            frame.pixels[size_t(y) * kScreenWidth + x] = uint8_t((x ^ y) & 0xFF);
}

}  // namespace

int main() {
    const Nanos ageAtMain = processAge();
    RealClock clock;

    std::string error;
    auto console = SdlConsole::open(SdlOptions{}, &error);
    const Nanos opened = clock.now();
    if (!console) {
        std::fprintf(stderr, "bench_window_first_frame: %s (run it under xvfb-run)\n", error.c_str());
        return 2;
    }
    auto frame = std::make_unique<Frame>();
    paintTestPicture(*frame);
    frame->serial = 1;
    console->present(*frame, clock.now());
    const Nanos firstFrame = clock.now();

    // Steady state: a changed picture every retrace, and the game's idle keyboard polling.
    constexpr int kFrames = 120;
    const Nanos presentStart = clock.now();
    for (int i = 0; i < kFrames; ++i) {
        frame->serial++;
        frame->pixels[size_t(i) * 7] ^= 0xFF;
        console->present(*frame, clock.now());
    }
    const Nanos perPresent = (clock.now() - presentStart) / kFrames;

    KeyBuffer keys;
    constexpr int kPolls = 20000;
    const Nanos pollStart = clock.now();
    for (int i = 0; i < kPolls; ++i) console->pollKeyboard(keys, *frame, presentStart);
    const Nanos perPoll = (clock.now() - pollStart) / kPolls;

    const Nanos fromStart = ageAtMain >= 0 ? ageAtMain + firstFrame : -1;
    std::printf("SdlConsole::open                 %7.1f ms\n", ms(opened));
    std::printf("open to first frame shown        %7.1f ms\n", ms(firstFrame));
    if (fromStart >= 0) std::printf("process start to first frame     %7.1f ms (target <= %.0f ms)\n",
                                    ms(fromStart), ms(kTarget));
    std::printf("present, changed frame           %7.3f ms\n", ms(perPresent));
    std::printf("pollKeyboard, nothing to do      %7.3f us\n", double(perPoll) / kMicrosecond);
    const Nanos judged = fromStart >= 0 ? fromStart : firstFrame;
    std::printf("%s\n", judged <= kTarget ? "PASS" : "FAIL");
    return judged <= kTarget ? 0 : 1;
}
