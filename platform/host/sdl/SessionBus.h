#pragma once
// SDL asks the desktop's session bus for a few services (inhibiting the screensaver, input
// methods). Where no session bus runs, libdbus would start one at every launch ("autolaunch": a
// fork and an exec of dbus-launch before the window can open, and, where it is installed, a bus
// daemon left behind that nothing else uses). The window needs none of it.
namespace platform {

// Says that there is no session bus when none can be found without starting one: no address in
// DBUS_SESSION_BUS_ADDRESS and no socket at $XDG_RUNTIME_DIR/bus. A bus that runs is used as ever.
void noSessionBusAutolaunch();

}  // namespace platform
