#pragma once
// GameState as text, "name=value" a line: numbers in decimal, strings with control characters
// escaped (\0, \xHH, \\), buffers in hexadecimal.
#include <string>

#include "space4/GameState.h"

namespace space4 {

std::string dumpState(const GameState& state);

}  // namespace space4
