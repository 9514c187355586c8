#pragma once
// The host of a program built without a window: the game finds no VGA-class adapter, says so
// and ends, and the player is pointed to --headless.
#include <memory>

#include "platform/host/Host.h"

namespace platform {

std::unique_ptr<Host> makeNoWindowHost();

}  // namespace platform
