# space4.exe: a program of the Windows subsystem (started from Explorer it opens no console
# window), with the C and C++ runtimes linked in so that it needs no DLL, its icon and version
# in its resources, and an entry of its own that calls the game's main.
target_sources(space4 PRIVATE platform/host/win/main.cpp "${CMAKE_BINARY_DIR}/generated/space4.rc")
set_source_files_properties(space4/main.cpp PROPERTIES COMPILE_DEFINITIONS main=space4Main)
target_link_options(space4 PRIVATE -static -mwindows)
target_link_libraries(space4 PRIVATE shell32 ole32)

# The icon: the desktop icons' PNG pictures in one .ico (which holds PNG images as they are).
set(SPACE4_WINDOWS_ICON "${CMAKE_BINARY_DIR}/generated/space4.ico")
set(icon_sizes 16 32 48 64 128 256)
set(icon_pictures)
foreach(size ${icon_sizes})
  list(APPEND icon_pictures "${SPACE4_ICON_DIR}/${size}x${size}/apps/space4.png")
endforeach()
add_custom_command(OUTPUT "${SPACE4_WINDOWS_ICON}"
  COMMAND "${CMAKE_SOURCE_DIR}/cmake/make-ico.sh" "${SPACE4_WINDOWS_ICON}" ${icon_pictures}
  DEPENDS ${icon_pictures} "${CMAKE_SOURCE_DIR}/cmake/make-ico.sh" VERBATIM)
set(SPACE4_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
configure_file(platform/host/win/space4.rc.in "${CMAKE_BINARY_DIR}/generated/space4.rc" @ONLY)
set_source_files_properties("${CMAKE_BINARY_DIR}/generated/space4.rc" PROPERTIES OBJECT_DEPENDS
  "${SPACE4_WINDOWS_ICON}")
