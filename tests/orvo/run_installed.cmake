# Installs the build into a fresh prefix and runs the installed orvo view from another folder
# (the demo tour, headless, a few frames):
#   cmake -DBUILD=... -DPREFIX=... -P run_installed.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(MAKE_DIRECTORY "${PREFIX}/elsewhere")
set(ENV{ORVO_REGISTRY} "${PREFIX}/registry")
execute_process(COMMAND "${PREFIX}/bin/orvo" view --backend headless --frames 5
  WORKING_DIRECTORY "${PREFIX}/elsewhere" OUTPUT_VARIABLE out ERROR_VARIABLE err
  RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed orvo view ended with ${status}:\n${out}\n${err}")
endif()
execute_process(COMMAND "${PREFIX}/bin/orvo" register OUTPUT_VARIABLE out RESULT_VARIABLE status)
string(FIND "${out}" "served by ${PREFIX}/bin/OrvoPanoramaPlugin_ID6.ocx" at)
if(NOT status EQUAL 0 OR at LESS 0)
  message(FATAL_ERROR "the installed control library is not the one registered:\n${out}")
endif()
