# Every library of space4, defined once: the native build (CMakeLists.txt) and the page's
# (web/CMakeLists.txt, under emscripten) both include this file and link what they need.
#
# One library per folder, of every .cpp in it except a program's entry (main.cpp, WebMain.cpp);
# a folder whose host needs outside libraries is split in two, so the page takes the part that
# is plain C++. On Windows a folder's win/ holds its Windows side: each file there joins the
# library, in place of the file of the same name in the folder itself where there is one.
# Expects SPACE4_ROOT (the source tree) and, natively, the PNG and SOXR targets.

set(SPACE4_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
# The version and the way from the program to its installed data.
configure_file("${SPACE4_ROOT}/platform/BuildConfig.h.in" "${SPACE4_GENERATED_DIR}/platform/BuildConfig.h" @ONLY)

# space4_library(NAME DIR [ONLY FILE...] [EXCLUDE FILE...] [DEPS LIBRARY...])
function(space4_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 lib "" "" "ONLY;EXCLUDE;DEPS")
  set(windows_sources)
  if(WIN32)
    file(GLOB windows_sources CONFIGURE_DEPENDS "${SPACE4_ROOT}/${dir}/win/*.cpp")
  endif()
  if(lib_ONLY)
    set(sources)
    foreach(file ${lib_ONLY})
      if("${SPACE4_ROOT}/${dir}/win/${file}" IN_LIST windows_sources)
        list(APPEND sources "${SPACE4_ROOT}/${dir}/win/${file}")
      else()
        list(APPEND sources "${SPACE4_ROOT}/${dir}/${file}")
      endif()
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${SPACE4_ROOT}/${dir}/*.cpp")
    foreach(windows_source ${windows_sources})
      get_filename_component(file "${windows_source}" NAME)
      if(NOT file IN_LIST lib_EXCLUDE)
        list(REMOVE_ITEM sources "${SPACE4_ROOT}/${dir}/${file}")
        list(APPEND sources "${windows_source}")
      endif()
    endforeach()
    foreach(file ${lib_EXCLUDE})
      list(REMOVE_ITEM sources "${SPACE4_ROOT}/${dir}/${file}")
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/(main|WebMain)\\.cpp$")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${SPACE4_ROOT}" "${SPACE4_GENERATED_DIR}")
    target_link_libraries(${name} PUBLIC ${lib_DEPS})
    if(COMMAND space4_reuse_pch)
      space4_reuse_pch(${name} std)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${SPACE4_ROOT}" "${SPACE4_GENERATED_DIR}")
    target_link_libraries(${name} INTERFACE ${lib_DEPS})
  endif()
endfunction()

# The game, the sound modules and the emulated PC.
space4_library(s4_machine platform/machine)
space4_library(s4_chips platform/chips DEPS s4_machine)
space4_library(s4_kits platform/kits DEPS s4_machine)
space4_library(s4_pc platform/pc DEPS s4_kits s4_chips)
space4_library(s4_fmaccess fmaccess DEPS s4_kits)
space4_library(s4_playmus playmus DEPS s4_fmaccess s4_kits)
space4_library(s4_playvoc playvoc DEPS s4_kits)
space4_library(s4_game space4 DEPS s4_pc s4_fmaccess s4_playmus s4_playvoc)

# The narrator: what it says, and when, is plain C++ and the page's too; speech-dispatcher's
# client is the desktop's. Its library is opened at run time (the program starts without it);
# its header, where installed (Debian: libspeechd-dev), gives the calls' types.
if(EMSCRIPTEN)
  space4_library(s4_speech platform/host/speech EXCLUDE SpeechDispatcher.cpp DEPS s4_kits)
else()
  find_package(Threads REQUIRED)
  space4_library(s4_speech platform/host/speech DEPS s4_kits Threads::Threads ${CMAKE_DL_LIBS})
  find_path(SPEECHD_INCLUDE_DIR libspeechd.h PATH_SUFFIXES speech-dispatcher)
  if(SPEECHD_INCLUDE_DIR)
    target_include_directories(s4_speech PRIVATE "${SPEECHD_INCLUDE_DIR}")
    target_compile_definitions(s4_speech PRIVATE SPACE4_HAVE_SPEECHD=1)
  else()
    message(STATUS "space4: speech-dispatcher's header not found (Debian: libspeechd-dev); the window speaks nothing")
  endif()
endif()

# What every host shares: the settings and the config file, key scripts and their typist, the
# headless console, traces and recordings, the launch clock, frames as a screen shows them. Plain
# C++, so the page has it too. The files that need libpng or libsoxr (and what calls them) make
# s4_host, the desktop's.
set(SPACE4_HOST_NATIVE_SOURCES AudioOutput.cpp HeadlessHost.cpp Png.cpp)
space4_library(s4_host_core platform/host EXCLUDE ${SPACE4_HOST_NATIVE_SOURCES} DEPS s4_pc s4_speech)
if(NOT EMSCRIPTEN)
  space4_library(s4_host platform/host ONLY ${SPACE4_HOST_NATIVE_SOURCES}
                 DEPS s4_host_core PNG::PNG PkgConfig::SOXR)
endif()

# The one way a host is started (options, host, machine, game), for every program of the game.
space4_library(s4_launch launch DEPS s4_game s4_host_core s4_speech)

# The window.
if(SPACE4_SDL)
  space4_library(s4_host_sdl platform/host/sdl DEPS s4_host PkgConfig::SDL2)
  pkg_check_modules(X11 IMPORTED_TARGET x11)
  if(X11_FOUND)
    target_link_libraries(s4_host_sdl PUBLIC PkgConfig::X11)
    target_compile_definitions(s4_host_sdl PRIVATE SPACE4_HAVE_X11=1)
  endif()
endif()

# The page's host: the part that needs no browser (its key mapping, its drive watch, its rate
# converter) is built natively as well, for its tests.
set(SPACE4_WEB_PORTABLE_SOURCES DriveWatch.cpp SincResampler.cpp WebKeys.cpp)
space4_library(s4_host_web_portable platform/host/web ONLY ${SPACE4_WEB_PORTABLE_SOURCES})
if(EMSCRIPTEN)
  space4_library(s4_host_web platform/host/web EXCLUDE ${SPACE4_WEB_PORTABLE_SOURCES}
                 DEPS s4_host_web_portable s4_host_core)
endif()
