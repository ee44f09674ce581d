# Where `cmake --install` puts things: orvo and the control library it registers in bin/, the
# platform's shared libraries in lib/. Everything finds its libraries through a RUNPATH
# relative to itself, so an installed tree works from any prefix and any working folder.
include(GNUInstallDirs)
file(RELATIVE_PATH orvo_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set(CMAKE_INSTALL_RPATH "$ORIGIN" "$ORIGIN/${orvo_bin_to_lib}")

# orvo_install_platform_libraries(): installs every shared library defined under platform/
# (called once they all exist), so that a new one is installed without a list to keep.
function(orvo_install_platform_libraries)
  set(libraries)
  set(folders ${PROJECT_SOURCE_DIR}/platform)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "SHARED_LIBRARY")
        list(APPEND libraries ${t})
      endif()
    endforeach()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
  install(TARGETS ${libraries} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()
