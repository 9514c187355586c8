#pragma once
// A machine without a VGA-class adapter: the window could not be opened (or the program has none).
// The text screen still reaches standard output, so the game's "VGA required" is seen.
#include <cstdio>

#include "platform/kits/Console.h"

namespace platform {

class NoDisplayConsole final : public Console {
public:
    void present(const Frame&, Nanos) override {}
    void pollKeyboard(KeyBuffer&, const Frame&, Nanos) override {}
    void textOut(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    bool hasDisplay() const override { return false; }
};

}  // namespace platform
