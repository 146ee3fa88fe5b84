# Keeps the layers honest. Each layer may include only what lies below it:
#
#   app (main)          everything
#   platform/gtk        the toolkit, the platform interfaces, model
#   controllers         the platform interfaces, model (and each other)
#   platform            model
#   model               nothing of ours above it
#
# and no toolkit header outside platform/gtk and the program's entry point. Compiling would
# usually fail anyway for a toolkit include (the toolkit's folders are not on the path), but
# a header that happens to be on the default path, or an include of a folder above, would
# slip through; so every source and header of such a layer is scanned before it is compiled.

set(WRENLIGHT_TOOLKIT_INCLUDE_PATTERN
    "#[ \t]*include[ \t]*[<\"](gtk|gdk|gdk-pixbuf|glib|gio|gobject|glib-2.0|webkit|webkit2|webkitgtk-4.1|libsoup|libdbusmenu-glib|cairo|pango)[-/.0-9a-z]*[/.]|#[ \t]*include[ \t]*[<\"](glib|gio|gtk|webkit2)\\.h|#[ \t]*include[ \t]*[<\"]platform/gtk/"
)
set(WRENLIGHT_CONTROLLER_FOLDERS browser tray tray_items bookmark_list settings editor
    persistence)
set(WRENLIGHT_ABOVE_MODEL platform ${WRENLIGHT_CONTROLLER_FOLDERS} app tests)

# What each controller folder may include of the other controller folders; the model and the
# platform interfaces are open to all of them. The hub opens the features, a feature may open
# the dialogs it shows, and nothing includes the hub, so no two folders include each other: an
# include that would close a loop fails the build.
set(WRENLIGHT_CONTROLLER_USES_tray browser tray_items bookmark_list settings)
set(WRENLIGHT_CONTROLLER_USES_tray_items editor)
set(WRENLIGHT_CONTROLLER_USES_bookmark_list editor)
set(WRENLIGHT_CONTROLLER_USES_browser "")
set(WRENLIGHT_CONTROLLER_USES_settings "")
set(WRENLIGHT_CONTROLLER_USES_editor "")
set(WRENLIGHT_CONTROLLER_USES_persistence "")

# The folders a controller folder must not include: the other controller folders it does not
# use, the program's entry point and the tests.
function(wrenlight_controller_forbidden out_var folder)
  if(NOT DEFINED WRENLIGHT_CONTROLLER_USES_${folder})
    message(FATAL_ERROR "cmake/Layers.cmake: say what the controller folder ${folder} may include")
  endif()
  set(forbidden ${WRENLIGHT_CONTROLLER_FOLDERS})
  list(REMOVE_ITEM forbidden ${folder} ${WRENLIGHT_CONTROLLER_USES_${folder}})
  list(APPEND forbidden app tests)
  set(${out_var} ${forbidden} PARENT_SCOPE)
endfunction()

# The pattern that finds an include of a file in one of `folders` (paths from the root).
function(wrenlight_include_pattern out_var)
  list(JOIN ARGN "|" alternatives)
  string(REPLACE "." "\\." alternatives "${alternatives}")
  set(${out_var} "#[ \t]*include[ \t]*[<\"](${alternatives})/" PARENT_SCOPE)
endfunction()

# wrenlight_check_layer(<target> NAME <label> [DIRS dir...] [RECURSE] [FILES file...]
#                       [FORBID_TOOLKIT] [FORBID folder...])
# Fails the build of <target> when a header or source in DIRS (or one of FILES) includes a
# toolkit header (FORBID_TOOLKIT) or a file in one of the FORBID folders.
function(wrenlight_check_layer target)
  cmake_parse_arguments(ARG "FORBID_TOOLKIT;RECURSE" "NAME" "DIRS;FILES;FORBID" ${ARGN})
  set(files ${ARG_FILES})
  foreach(dir IN LISTS ARG_DIRS)
    if(ARG_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.h" "${dir}/*.cpp")
    else()
      file(GLOB found CONFIGURE_DEPENDS "${dir}/*.h" "${dir}/*.cpp")
    endif()
    list(APPEND files ${found})
  endforeach()
  set(patterns)
  if(ARG_FORBID_TOOLKIT)
    list(APPEND patterns "${WRENLIGHT_TOOLKIT_INCLUDE_PATTERN}")
  endif()
  if(ARG_FORBID)
    wrenlight_include_pattern(upward ${ARG_FORBID})
    list(APPEND patterns "${upward}")
  endif()
  list(JOIN patterns "|" pattern)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.layer-check")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" "-DPATTERN=${pattern}" "-DLAYER=${ARG_NAME}"
            "-DSTAMP=${stamp}" -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    COMMENT "Checking the includes of ${ARG_NAME}"
    VERBATIM)
  add_custom_target(${ARG_NAME}_layer_check DEPENDS "${stamp}")
  add_dependencies(${target} ${ARG_NAME}_layer_check)
endfunction()
