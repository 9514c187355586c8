set(test_libs s4_host_core)
