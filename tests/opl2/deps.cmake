# The chip's tests compare it with published OPL emulators from libadplug, used here only.
set(test_libs s4_chips)
set(test_needs_game OFF)
find_library(S4_ADPLUG_LIBRARY adplug)
if(NOT S4_ADPLUG_LIBRARY)
  message(FATAL_ERROR "test_opl2 needs libadplug (Debian package libadplug-dev)")
endif()
list(APPEND test_libs ${S4_ADPLUG_LIBRARY})
