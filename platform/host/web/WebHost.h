#pragma once
// The browser page's host: the canvas, the page's keyboard and audio output, drive C: kept in the
// browser's storage, a key script from the page's address typed first.
#include <memory>

#include "platform/host/Host.h"

namespace platform {

std::unique_ptr<Host> makeWebHost();

}  // namespace platform
