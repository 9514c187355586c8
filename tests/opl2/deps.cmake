# The chip's tests compare it with published OPL emulators from libadplug, used here only.
set(test_libs s4_chips)
set(test_needs_game OFF)
find_library(S4_ADPLUG_LIBRARY adplug)
if(S4_ADPLUG_LIBRARY)
  list(APPEND test_libs ${S4_ADPLUG_LIBRARY})
else()
  set(test_missing "libadplug (Debian: libadplug-dev)")
endif()
