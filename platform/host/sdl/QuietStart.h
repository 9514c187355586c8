#pragma once
#include <string>

// Work that SDL and Xlib do at every start which the game has no use for, left out unless the
// player asked for it.
namespace platform {

// SDL asks the desktop's session bus for a few services (inhibiting the screensaver, input
// methods). Where no session bus runs, libdbus would start one ("autolaunch": a fork and an exec
// of dbus-launch before the window can open, and, where it is installed, a bus daemon left
// behind that nothing else uses). Says there is none when none can be found without starting
// one: no DBUS_SESSION_BUS_ADDRESS and no socket at $XDG_RUNTIME_DIR/bus. A running bus is used.
void noSessionBusAutolaunch();

// Xlib's input method reads the locale's compose table (thousands of lines, about 12 ms of CPU)
// so that dead keys and the Compose key make accented letters and symbols. The game reads
// printable ASCII only and drops every other character, so what the table makes never reaches
// it; without it a dead key makes nothing and the key after it types itself. Left unread unless
// the player chose a table: XCOMPOSEFILE set, or a ~/.XCompose of their own.
void skipComposeTable();

// SDL tries every video driver it knows until one opens. Where no Wayland compositor can be
// reached at all (no WAYLAND_DISPLAY or WAYLAND_SOCKET, and no XDG_RUNTIME_DIR for the default
// socket to live in), libwayland still prints its own complaint to standard error for the attempt,
// over the one line that says why there is no display. So Wayland is left out of the list then,
// unless the player named the drivers (SDL_VIDEODRIVER).
void skipUnreachableWayland();

// ALSA's library writes every error it meets to standard error: for one missing sound card, eight
// lines, one for each step of its configuration that the card's absence failed. From here on they
// go to a handler that keeps only the last, the failure of the device that was to be opened, for
// the one line the host prints (lastAlsaReport). Nothing changes where libasound is not
// installed: SDL cannot use ALSA there either.
void keepAlsaReports();
// ALSA's last report since keepAlsaReports ("Unknown PCM default"), "" if none came.
std::string lastAlsaReport();

}  // namespace platform
