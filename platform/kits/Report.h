#pragma once
// Messages for the player that are not part of the game's own screen: a picture or a tune the
// kits could not use, an output the host could not write. Everything goes through
// Console::report, whose host decides where it is seen; the desktop's hosts leave it to this,
// one line on standard error, after the program's name.
#include <string_view>

namespace platform {

// Writes "space4: MESSAGE" and an end of line on standard error.
void reportToPlayer(std::string_view message);

}  // namespace platform
