# orvo_add_child_folders([EXCEPT folder...]): add_subdirectory for every folder here that has a
# CMakeLists.txt, in name order, so that a new test or benchmark folder is picked up without
# editing this one.
function(orvo_add_child_folders)
  cmake_parse_arguments(C "" "" "EXCEPT" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *)
  list(SORT children)
  foreach(child ${children})
    if(child IN_LIST C_EXCEPT)
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
