set(test_libs s4_randomplay)
set(test_needs_game ON)
