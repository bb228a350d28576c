# Fails when a program names Qt Widgets on its link command or loads it, directly or through a
# library it links (Qt Widgets itself, the platform's widget modules, the toolkit's widgets).
#   cmake -DPROGRAM=<program> [-DNINJA=<ninja> -DBUILD_DIR=<build folder>] -P no_widgets_linked.cmake
# The link command is read from Ninja when the build uses it; what the program loads is read with
# ldd, which follows every library's own needs.
set(widgets_pattern "Widgets")
set(faults "")

if(NINJA AND BUILD_DIR)
  file(RELATIVE_PATH target "${BUILD_DIR}" "${PROGRAM}")
  execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t commands -s "${target}"
                  OUTPUT_VARIABLE link_command RESULT_VARIABLE rc ERROR_VARIABLE error)
  if(NOT rc EQUAL 0 OR link_command STREQUAL "")
    message(FATAL_ERROR "No link command for ${target}: ${error}")
  endif()
  separate_arguments(words UNIX_COMMAND "${link_command}")
  foreach(word ${words})
    # Object files are the program's own sources; the libraries are what it links.
    if(NOT word MATCHES "\\.o$" AND word MATCHES "${widgets_pattern}")
      list(APPEND faults "the link command names ${word}")
    endif()
  endforeach()
endif()

execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE loaded RESULT_VARIABLE rc
                ERROR_VARIABLE error)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd could not read ${PROGRAM}: ${error}")
endif()
string(REPLACE "\n" ";" lines "${loaded}")
set(libraries "${PROGRAM}")
foreach(line ${lines})
  if(line MATCHES "^[ \t]*([^ \t]+) => ([^ \t]+) ")
    set(name "${CMAKE_MATCH_1}")
    list(APPEND libraries "${CMAKE_MATCH_2}")
    if(name MATCHES "${widgets_pattern}")
      list(APPEND faults "it loads ${name}")
    endif()
  endif()
endforeach()

if(faults)
  # Name the libraries that ask for a widget library, so the fault is found where it is made.
  foreach(library ${libraries})
    execute_process(COMMAND readelf -d "${library}" OUTPUT_VARIABLE dynamic ERROR_QUIET)
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*${widgets_pattern}[^]\n]*\\]" needs
                 "${dynamic}")
    foreach(need ${needs})
      string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" need "${need}")
      list(APPEND faults "${library} needs ${need}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${PROGRAM} links Qt Widgets:\n  ${text}")
endif()
message(STATUS "${PROGRAM}: no widget library linked or loaded")
