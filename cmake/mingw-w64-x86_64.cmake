# Cross-compiling for 64-bit Windows with Debian's mingw-w64, the POSIX-threads variant (its C++
# runtime has std::thread and std::mutex on winpthreads). SPACE4_WINDOWS_PREFIX names the folder
# the libraries were built into; pkg-config and find_* look there and in the compiler's own
# sysroot (zlib), never in the build machine's folders.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)
set(CMAKE_AR ${triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triplet}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT SPACE4_WINDOWS_PREFIX AND DEFINED ENV{SPACE4_WINDOWS_PREFIX})
  set(SPACE4_WINDOWS_PREFIX "$ENV{SPACE4_WINDOWS_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPACE4_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${SPACE4_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives first, so that the program needs no DLL beside it.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)
set(ZLIB_USE_STATIC_LIBS ON)

if(SPACE4_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${SPACE4_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  # The libraries' own dependencies too (SDL2's Windows libraries), as a static link needs them.
  set(PKG_CONFIG_ARGN --static)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
