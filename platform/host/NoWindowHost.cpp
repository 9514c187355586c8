/*
 * Gives the run a VirtualClock, no sound card or mixer, and a console whose hasDisplay() is false.
 * Opening only prints the hint and yields no exit status; the status handed back comes from the
 * ending passed to finish().
 */
#include "platform/host/NoWindowHost.h"

#include "platform/host/NoDisplayConsole.h"

namespace platform {

namespace {

class NoWindowHost final : public Host {
public:
    std::optional<int> open(Options&, std::chrono::steady_clock::time_point) override {
        tell("built without a window; try --headless");
        return std::nullopt;
    }
    Clock& clock() override { return clock_; }
    Console& console() override { return console_; }
    Trace& trace() override { return trace_; }
    bool soundCard() const override { return false; }
    Mixer* mixer() override { return nullptr; }
    int finish(Pc&, const Ending& ending) override { return ending.status; }

private:
    VirtualClock clock_;
    NoDisplayConsole console_;
    Trace trace_;
};

}  // namespace

std::unique_ptr<Host> makeNoWindowHost() { return std::make_unique<NoWindowHost>(); }

}  // namespace platform
