# The Windows program has an entry of its own (platform/host/win/main.cpp), which hands the game's
# main the command line in UTF-8: SDL's entry (SDL2main) and its renaming of main stay out.
add_compile_definitions(SDL_MAIN_HANDLED UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
if(TARGET PkgConfig::SDL2)
  foreach(property INTERFACE_COMPILE_OPTIONS INTERFACE_LINK_LIBRARIES INTERFACE_LINK_OPTIONS)
    get_target_property(values PkgConfig::SDL2 ${property})
    if(values)
      list(FILTER values EXCLUDE REGEX "^-Dmain=SDL_main$|SDL2main|^-mwindows$")
      set_target_properties(PkgConfig::SDL2 PROPERTIES ${property} "${values}")
    endif()
  endforeach()
endif()
