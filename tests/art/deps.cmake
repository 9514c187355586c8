# Draws the pictures with the generators' own code: only a build that draws its data has it.
set(test_libs s4_art)
set(test_needs_game OFF)
if(NOT TARGET s4_art)
  set(test_missing "the picture generators (a build with SPACE4_PREBUILT_DATA takes the data as drawn)")
endif()
