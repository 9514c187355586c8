set(test_libs s4_host_sdl)
set(test_needs_game OFF)
