set(test_libs s4_kits)
set(test_needs_game OFF)
