# Runs one golden script:
#   cmake -DORVO=... -DSCRIPT=... -DWORK=... -DDATA=... [-DEXPECTED_DIR=...] -P run_script.cmake
#
# The script runs in a fresh folder WORK (holding a copy of DATA and of the script, with its
# own registry file), so its output names files by their bare names. Expected:
#   NAME.out   standard output, exactly;
#   NAME.err   standard error, exactly (when the file exists; otherwise it must be empty);
#   a line "# exit status N" in the script: the exit status (0 otherwise);
#   a line "# standard input" in the script: it is fed to `orvo script -`;
#   a line "# registry FILE" in the script: ORVO_REGISTRY names that file of the copy of DATA
#   (otherwise a new registry file in WORK).
# Paths inside WORK appear in standard error relative to it.
get_filename_component(name "${SCRIPT}" NAME_WE)
get_filename_component(dir "${SCRIPT}" DIRECTORY)
get_filename_component(file "${SCRIPT}" NAME)
if(DEFINED EXPECTED_DIR)  # the expectations kept apart from the script
  set(dir "${EXPECTED_DIR}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
if(IS_DIRECTORY "${DATA}")
  file(COPY "${DATA}/" DESTINATION "${WORK}")
endif()
file(COPY "${SCRIPT}" DESTINATION "${WORK}")

file(READ "${SCRIPT}" text)
set(expected_status 0)
if(text MATCHES "# exit status ([0-9]+)")
  set(expected_status ${CMAKE_MATCH_1})
endif()

set(ENV{ORVO_REGISTRY} "${WORK}/registry")
if(text MATCHES "# registry ([^\n]+)")
  set(ENV{ORVO_REGISTRY} "${WORK}/${CMAKE_MATCH_1}")
endif()
if(text MATCHES "# standard input")
  execute_process(COMMAND "${ORVO}" script - INPUT_FILE "${WORK}/${file}"
    WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
    TIMEOUT 60)
else()
  execute_process(COMMAND "${ORVO}" script "${file}"
    WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
    TIMEOUT 60)
endif()

string(REPLACE "${WORK}/" "" err "${err}")
set(failed "")
file(READ "${dir}/${name}.out" expected_out)
if(NOT out STREQUAL expected_out)
  file(WRITE "${WORK}/actual.out" "${out}")
  execute_process(COMMAND diff -u "${dir}/${name}.out" "${WORK}/actual.out"
    OUTPUT_VARIABLE diff)
  string(APPEND failed "standard output differs:\n${diff}\n")
endif()
set(expected_err "")
if(EXISTS "${dir}/${name}.err")
  file(READ "${dir}/${name}.err" expected_err)
endif()
if(NOT err STREQUAL expected_err)
  string(APPEND failed "standard error differs:\n--- expected\n${expected_err}--- actual\n${err}\n")
endif()
if(NOT status STREQUAL expected_status)
  string(APPEND failed "exit status ${status}, expected ${expected_status}\n")
endif()
if(failed)
  message(FATAL_ERROR "${name}: ${failed}")
endif()
