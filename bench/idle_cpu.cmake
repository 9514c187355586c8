set(bench_libs)
