# The fuzz targets' entries, built here by the normal compiler (and by the sanitizer build),
# linked with the game: every seed and every saved crash goes through them in this test.
if(NOT TARGET s4_fuzz_entries)
  file(GLOB fuzz_entry_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/targets/*.cpp")
  add_library(s4_fuzz_entries STATIC ${fuzz_entry_sources})
  target_include_directories(s4_fuzz_entries PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(s4_fuzz_entries PUBLIC s4_game s4_host)
  target_compile_definitions(s4_fuzz_entries PRIVATE SPACE4_DATA_DIR_FOR_TESTS="${SPACE4_DATA_DIR}")
  space4_reuse_pch(s4_fuzz_entries std)
endif()
set(test_libs s4_fuzz_entries)
set(test_needs_game ON)
