# Installing under a prefix: the program in bin, every shared library of the build in lib (the
# program and the libraries find each other through run paths relative to themselves, so the
# prefix can be anywhere), the desktop entry, the scalable icon, the AppStream description and the
# file manager's "Rename with Vantler" in the desktop's shared folders.
include(GNUInstallDirs)

# The shared libraries made in `dir` and below it.
function(vantler_shared_libraries out_var dir)
  set(found "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    vantler_shared_libraries(sub_found ${sub})
    list(APPEND found ${sub_found})
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

vantler_shared_libraries(VANTLER_SHARED_LIBRARIES ${CMAKE_SOURCE_DIR})
file(RELATIVE_PATH _vantler_lib_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(Vantler PROPERTIES INSTALL_RPATH "$ORIGIN/${_vantler_lib_from_bin}")
set_target_properties(${VANTLER_SHARED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS Vantler ${VANTLER_SHARED_LIBRARIES}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/vantler.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/vantler.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The software centres' description of the program.
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/io.github.vantler.Vantler.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# "Rename with Vantler" in the file manager's menu of files and folders (KDE's declarative
# service menus; the file manager runs only those it finds executable).
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/vantler-rename.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                    WORLD_EXECUTE)

# Help ▸ Vantler Help: the README's tour with its pictures, which the program makes into a page.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantler)
file(GLOB _vantler_tour_pictures ${CMAKE_SOURCE_DIR}/docs/tour-*.png)
install(FILES ${_vantler_tour_pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantler/docs)

# Started from the build folder, the program finds its icon beside itself.
get_target_property(_vantler_program_dir Vantler RUNTIME_OUTPUT_DIRECTORY)
if(NOT _vantler_program_dir)
  get_target_property(_vantler_program_dir Vantler BINARY_DIR)
endif()
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/vantler.svg
               ${_vantler_program_dir}/vantler.svg COPYONLY)
