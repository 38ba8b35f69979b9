# `cmake --install BUILD --prefix DIR` puts the engine and framework libraries, their headers, the
# runner's library and program, and a CMake package in DIR, so that a game's own project can
#   find_package(Storyloom REQUIRED)
#   target_link_libraries(mygame PRIVATE Storyloom::storyloom_runner)   # or Storyloom::storyloom, Storyloom::platform
# The engine and framework libraries stay linked whole in the game's binary (their types register
# themselves from static initialisers), as in our own build.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

get_property(storyloom_platform_modules GLOBAL PROPERTY STORYLOOM_PLATFORM_MODULES)
set(storyloom_exported ${storyloom_platform_modules} platform storyloom storyloom_runner storyloom_options
                       bullet_private recast_private)

# Our targets name the source tree as their include folder; the installed ones name include/.
foreach(target ${storyloom_platform_modules} storyloom)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY" OR kind STREQUAL "STATIC_LIBRARY")
    set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
                 "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>" "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
  endif()
endforeach()
# Warnings (and -Werror) are our build's own policy, not the game's; sanitizer link options stay,
# since libraries built with them need their runtime.
get_target_property(storyloom_compile_options storyloom_options INTERFACE_COMPILE_OPTIONS)
if(storyloom_compile_options)
  set_property(TARGET storyloom_options PROPERTY INTERFACE_COMPILE_OPTIONS
               "$<BUILD_INTERFACE:${storyloom_compile_options}>")
endif()

# Our libraries are linked whole ($<LINK_LIBRARY:WHOLE_ARCHIVE,lib>, platform_whole), and an export
# does not rename a target inside that expression: the installed package names Storyloom::lib.
foreach(target ${storyloom_exported})
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT links)
    continue()
  endif()
  set(renamed)
  foreach(item ${links})
    if(item MATCHES "^\\$<LINK_LIBRARY:WHOLE_ARCHIVE,([A-Za-z0-9_]+)>$")
      list(APPEND renamed "$<BUILD_INTERFACE:${item}>"
           "$<INSTALL_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,Storyloom::${CMAKE_MATCH_1}>>")
    else()
      list(APPEND renamed "${item}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${renamed}")
endforeach()

install(TARGETS ${storyloom_exported} EXPORT StoryloomTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS storyloom_app RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(folder platform storyloom)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/apps/storyloom/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/storyloom_runner
        FILES_MATCHING PATTERN "*.h")

set(storyloom_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Storyloom)
install(EXPORT StoryloomTargets NAMESPACE Storyloom:: DESTINATION ${storyloom_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/StoryloomConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/StoryloomConfig.cmake
                              INSTALL_DESTINATION ${storyloom_package_dir})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/StoryloomConfig.cmake DESTINATION ${storyloom_package_dir})
