set(test_libs s4_playmus s4_chips)
set(test_needs_game OFF)
