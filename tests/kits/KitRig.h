#pragma once
// The graphics kit alone on a machine of its own, freshly in graphics mode, for the kit's tests.
#include <gtest/gtest.h>

#include "platform/kits/Graphics.h"

namespace kit_rig {

class NullConsole final : public platform::Console {
public:
    void present(const platform::Frame&, platform::Nanos) override { ++presents; }
    void pollKeyboard(platform::KeyBuffer&, const platform::Frame&, platform::Nanos) override {}
    void textOut(std::string_view) override {}
    int presents = 0;
};

struct Kit : ::testing::Test {
    platform::VirtualClock clock;
    platform::Machine machine{clock};
    NullConsole console;
    platform::Trace trace;
    platform::DataDirectory data{"/nonexistent"};
    platform::Graphics g{machine, console, trace, data};
    Kit() { g.setGraphicsMode(); }
    int at(int x, int y) { return g.readPixel(int16_t(x), int16_t(y)); }
    int count(int colour) {
        int n = 0;
        for (uint8_t p : g.frame().pixels) n += p == colour;
        return n;
    }
};

}  // namespace kit_rig
