#pragma once
// One trace heard by two listeners: the run's trace and a listener of the host's own (the
// narrator), each told every event in the same order.
#include "platform/kits/Console.h"

namespace platform {

class TraceTee final : public Trace {
public:
    TraceTee(Trace& first, Trace& second) : a_(first), b_(second) {}

    void text(int x, int y, int fg, int bg, std::string_view s) override {
        a_.text(x, y, fg, bg, s), b_.text(x, y, fg, bg, s);
    }
    void picture(std::string_view name, int x, int y) override {
        a_.picture(name, x, y), b_.picture(name, x, y);
    }
    void music(std::string_view name) override { a_.music(name), b_.music(name); }
    void voice(std::string_view name) override { a_.voice(name), b_.voice(name); }
    void stopMusic() override { a_.stopMusic(), b_.stopMusic(); }
    void key(std::string_view key) override { a_.key(key), b_.key(key); }
    void mode(bool graphics) override { a_.mode(graphics), b_.mode(graphics); }
    void print(std::string_view s) override { a_.print(s), b_.print(s); }
    void end(std::string_view reason) override { a_.end(reason), b_.end(reason); }

private:
    Trace& a_;
    Trace& b_;
};

}  // namespace platform
