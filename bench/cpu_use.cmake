# The floor plays the title's tune through the game's sequencer, FM layer and chip.
set(bench_libs s4_playmus s4_fmaccess s4_pc s4_host PNG::PNG PkgConfig::X11 PkgConfig::SDL2)
