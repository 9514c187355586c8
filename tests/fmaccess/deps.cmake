set(test_libs s4_fmaccess s4_kits s4_chips)
set(test_needs_game OFF)
