set(bench_libs s4_host)
