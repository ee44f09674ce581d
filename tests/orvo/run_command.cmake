# Runs one command line and checks its exit status and a piece of its standard error:
#   cmake "-DCOMMAND=prog;arg;..." -DSTATUS=N "-DERROR=text" [-DOUTPUT=text] -P run_command.cmake
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED ERROR)
  string(FIND "${err}" "${ERROR}" at)
  if(at LESS 0)
    message(FATAL_ERROR "standard error lacks '${ERROR}':\n${err}")
  endif()
endif()
if(DEFINED OUTPUT)
  string(FIND "${out}" "${OUTPUT}" at)
  if(at LESS 0)
    message(FATAL_ERROR "standard output lacks '${OUTPUT}':\n${out}")
  endif()
endif()
