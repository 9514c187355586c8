# The parts of the browser host that need no browser: its key mapping, its drive watch and its
# rate converter; and the settings' table (s4_host), whose rows the page's settings panel repeats.
if(NOT TARGET s4_web_portable)
  add_library(s4_web_portable STATIC "${CMAKE_SOURCE_DIR}/platform/host/web/WebKeys.cpp"
                                     "${CMAKE_SOURCE_DIR}/platform/host/web/DriveWatch.cpp"
                                     "${CMAKE_SOURCE_DIR}/platform/host/web/SincResampler.cpp")
  target_include_directories(s4_web_portable PUBLIC "${CMAKE_SOURCE_DIR}")
endif()
set(test_libs s4_web_portable s4_host)
set(test_needs_game OFF)
