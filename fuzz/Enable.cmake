# Adds the fuzz targets to a build whose top-level CMakeLists.txt does not add them itself:
#   cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ \
#         -DCMAKE_PROJECT_space4_INCLUDE=$PWD/fuzz/Enable.cmake
# fuzz/CMakeLists.txt is read once the top level is done, so that every library and the data
# folder exist by then (as they do where the top level adds the folder itself, at its end).
if(NOT DEFINED SPACE4_FUZZ_ENABLED)
  set(SPACE4_FUZZ_ENABLED ON)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL include [[${CMAKE_CURRENT_LIST_DIR}/CMakeLists.txt]])")
endif()
