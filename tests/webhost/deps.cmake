set(test_libs s4_host_web_portable)
set(test_needs_game OFF)
