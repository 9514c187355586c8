#pragma once
// The ship's figures in words, for the narrator's status key: the position as the read-out
// shows it, then fuel, food, energy, shields, hull and the two weapons' strengths.
#include <string>

#include "space4/GameState.h"

namespace space4 {

std::string shipStatus(const GameState& state);

}  // namespace space4
