# Keeps the layers honest: the model, the controllers and the platform interfaces must not
# reach the toolkit. Compiling would usually fail anyway (the toolkit's include folders are
# not on their path), but a header that happens to be on the default path would slip
# through, so every source of such a target is also scanned before it is compiled.

set(WRENLIGHT_TOOLKIT_INCLUDE_PATTERN
    "#[ \t]*include[ \t]*[<\"](gtk|gdk|gdk-pixbuf|glib|gio|gobject|glib-2.0|webkit|webkit2|webkitgtk-4.1|libsoup|libdbusmenu-glib|cairo|pango)[-/.0-9a-z]*[/.]|#[ \t]*include[ \t]*[<\"](glib|gio|gtk|webkit2)\\.h|#[ \t]*include[ \t]*[<\"]platform/gtk/"
)

# wrenlight_forbid_toolkit(<target> [HEADER_DIRS dir...]): fails the build of <target> when
# one of its sources, or a header in its folder (or the folders given), includes a toolkit
# header or the GTK backend.
function(wrenlight_forbid_toolkit target)
  cmake_parse_arguments(ARG "" "" "HEADER_DIRS" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  if(NOT ARG_HEADER_DIRS)
    set(ARG_HEADER_DIRS "${source_dir}")
  endif()
  set(headers)
  foreach(dir IN LISTS ARG_HEADER_DIRS)
    file(GLOB dir_headers CONFIGURE_DEPENDS "${dir}/*.h")
    list(APPEND headers ${dir_headers})
  endforeach()
  set(files)
  foreach(source IN LISTS sources headers)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE absolute)
    list(APPEND files "${absolute}")
  endforeach()
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.layer-check")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" "-DPATTERN=${WRENLIGHT_TOOLKIT_INCLUDE_PATTERN}"
            "-DLAYER=${target}" "-DSTAMP=${stamp}" -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    COMMENT "Checking that ${target} includes no toolkit header"
    VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_layer_check)
endfunction()
