set(test_libs s4_host PNG::PNG PkgConfig::X11)
# A stand-in for speech-dispatcher's client library, in a folder of its own under the name the
# game opens (libspeechd.so.2), for the narrator's test.
if(NOT TARGET space4_fake_speechd)
  add_library(space4_fake_speechd MODULE "${CMAKE_CURRENT_LIST_DIR}/fakespeechd/FakeSpeechd.cpp")
  set_target_properties(space4_fake_speechd PROPERTIES OUTPUT_NAME "speechd.so.2" PREFIX "lib" SUFFIX ""
                        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fakespeechd"
                        COMPILE_OPTIONS "" LINK_OPTIONS "")
  cmake_language(DEFER CALL add_dependencies test_window space4_fake_speechd)
  cmake_language(DEFER CALL target_compile_definitions test_window PRIVATE
                 "SPACE4_FAKE_SPEECHD_DIR=\"${CMAKE_BINARY_DIR}/fakespeechd\"")
endif()
