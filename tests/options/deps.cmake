set(test_libs s4_host)
set(test_needs_game OFF)
