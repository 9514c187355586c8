#pragma once
// The desktop's host: an SDL window with its keyboard and audio device, paced by the wall clock
// from the moment of launch; a recording given with --replay is played in it first.
#include <memory>

#include "platform/host/Host.h"

namespace platform {

std::unique_ptr<Host> makeWindowHost();

}  // namespace platform
