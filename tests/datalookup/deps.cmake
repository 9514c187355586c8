set(test_libs s4_host)
