# The test runs the gallery tool, which only a build with the tools makes.
if(NOT SPACE4_TOOLS)
  set(test_missing "the tools (SPACE4_TOOLS)")
endif()
