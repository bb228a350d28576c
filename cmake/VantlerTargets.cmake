# Helpers shared by the project's targets.

# Collects the sources of a folder tree. New files are picked up at the next build.
function(vantler_collect_sources out_var dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc" "${dir}/*.ui")
  set(${out_var} ${_srcs} PARENT_SCOPE)
endfunction()
