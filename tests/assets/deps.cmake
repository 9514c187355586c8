# Reads the generated data files: build the target space4_data before running this test.
set(test_libs s4_kits)
set(test_needs_game OFF)
