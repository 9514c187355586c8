#pragma once
// The headless host, for tests and tools: a key script typed by the typist, a virtual clock (or
// the real one), and the run's trace, state, last picture and sound written to files.
#include <memory>

#include "platform/host/Host.h"

namespace platform {

std::unique_ptr<Host> makeHeadlessHost();

}  // namespace platform
