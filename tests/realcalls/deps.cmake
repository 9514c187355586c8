# The library the tests preload into the game to see and fail its real system calls. It is
# built without the sanitizers, which would have to come first in a preloaded process.
if(NOT TARGET space4_failing_calls)
  add_library(space4_failing_calls MODULE "${CMAKE_CURRENT_LIST_DIR}/shim/FailingCalls.cpp")
  target_link_libraries(space4_failing_calls PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(space4_failing_calls PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
  cmake_language(DEFER CALL add_dependencies test_realcalls space4_failing_calls)
  cmake_language(DEFER CALL target_compile_definitions test_realcalls PRIVATE
                 "SPACE4_FAILING_CALLS=\"$<TARGET_FILE:space4_failing_calls>\"")
endif()
