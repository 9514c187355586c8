set(bench_libs s4_host PNG::PNG PkgConfig::X11 PkgConfig::SDL2)
