set(test_libs s4_host s4_kits s4_machine)
set(test_needs_game OFF)
