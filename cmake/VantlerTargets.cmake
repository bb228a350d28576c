# Helpers shared by the project's targets.

# Collects the sources of a folder tree. New files are picked up at the next build.
function(vantler_collect_sources out_var dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc" "${dir}/*.ui")
  set(${out_var} ${_srcs} PARENT_SCOPE)
endfunction()

# The folder whose QtWidgets/qtwidgetsglobal.h stops the build: every Qt Widgets header includes
# it, so a target with this folder first on its include path cannot include a widget header,
# whatever path the include takes.
set(VANTLER_NO_WIDGETS_GUARD ${CMAKE_CURRENT_LIST_DIR}/no_widgets)

# Makes `target` refuse widget headers in its own sources (not in its users').
function(vantler_refuse_widgets target)
  target_include_directories(${target} BEFORE PRIVATE ${VANTLER_NO_WIDGETS_GUARD})
endfunction()
