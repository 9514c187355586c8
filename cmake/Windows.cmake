# space4.exe: a program of the Windows subsystem (started from Explorer it opens no console
# window), with the C and C++ runtimes linked in so that it needs no DLL, its icon and version
# in its resources, and an entry of its own before the program's main: the C runtime's call of
# main reaches __wrap_main, which calls the program's as __real_main.
target_sources(space4 PRIVATE platform/host/win/main.cpp "${CMAKE_BINARY_DIR}/generated/space4.rc")
target_link_options(space4 PRIVATE -static -mwindows -Wl,--wrap=main $<$<CONFIG:Release>:-s>)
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

# The Windows program's tests, under Wine: each case of tests/windows/cases.sh, most of them
# against the Linux build named by SPACE4_NATIVE_BUILD (its program, its test programs).
set(SPACE4_NATIVE_BUILD "" CACHE PATH "The Linux build the Windows program's tests compare with")
if(SPACE4_NATIVE_BUILD)
  enable_testing()
  set(windows_cases
    same.title same.map same.view same.encounter same.quit same.nosound same.save-load same.win
    save-round-trip
    save-fails.read-only save-fails.directory-in-the-way save-fails.file-in-the-way
    save-fails.link-out-of-drive
    unicode-folders window message-box package)
  # The Wine folder is made once, before the cases that use it.
  add_test(NAME windows.wine-folder COMMAND space4 --version)
  set_tests_properties(windows.wine-folder PROPERTIES FIXTURES_SETUP wine
    ENVIRONMENT "SPACE4_WINEPREFIX=${CMAKE_BINARY_DIR}/wine")
  foreach(case ${windows_cases})
    add_test(NAME windows.${case} COMMAND bash "${CMAKE_SOURCE_DIR}/tests/windows/cases.sh" ${case})
    set_tests_properties(windows.${case} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 ENVIRONMENT
      "S4_EXE=$<TARGET_FILE:space4>;S4_WINE=${CMAKE_CROSSCOMPILING_EMULATOR};S4_NATIVE=${SPACE4_NATIVE_BUILD}/space4;S4_NATIVE_BUILD=${SPACE4_NATIVE_BUILD};S4_DATA=${SPACE4_DATA_DIR};S4_SCRATCH=${CMAKE_BINARY_DIR}/test-scratch;S4_ZIP=${CMAKE_BINARY_DIR}/../space4-${PROJECT_VERSION}-win64.zip;SPACE4_WINEPREFIX=${CMAKE_BINARY_DIR}/wine")
  endforeach()
  # Run directly by the emulator: the program answers on the terminal it was started from.
  set_tests_properties(windows.wine-folder PROPERTIES PASS_REGULAR_EXPRESSION "^space4 ${PROJECT_VERSION}")
endif()
