// space4: the desktop's program. The hosts it was built with, in the order they are chosen; the
// launch does the rest.
#include "launch/Launch.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/NoWindowHost.h"
#if SPACE4_HAVE_SDL
#include "platform/host/sdl/WindowHost.h"
#endif

namespace {

const launch::HostRow kHostTable[] = {
    {"headless", [](const platform::Options& o) { return o.headless; }, platform::makeHeadlessHost},
#if SPACE4_HAVE_SDL
    {"window", nullptr, platform::makeWindowHost},
#endif
    {"no window", nullptr, platform::makeNoWindowHost},
};

}  // namespace

int main(int argc, char** argv) { return launch::main(argc, argv, kHostTable); }
