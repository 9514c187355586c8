# Our OPL2 against the published emulators of libadplug, which only this benchmark and
# test_opl2 link. The game's tunes are played through the sequencer and FM layer.
set(bench_libs s4_playmus s4_fmaccess s4_pc s4_host)
find_library(S4_ADPLUG_LIBRARY adplug)
if(S4_ADPLUG_LIBRARY)
  list(APPEND bench_libs ${S4_ADPLUG_LIBRARY})
else()
  set(bench_missing "libadplug (Debian: libadplug-dev)")
endif()
