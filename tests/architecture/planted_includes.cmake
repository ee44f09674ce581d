# Plants includes in a small tree and runs the layer check on it: a lower layer including a
# higher one, and a folder including another of its own layer, must both be reported; a
# downward include and one inside a folder must not.
#   cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch folder> -P planted_includes.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/platform/hosting/form.h "#pragma once\n")
file(WRITE ${WORK}/platform/dx7/dx7.h "#pragma once\n")
file(WRITE ${WORK}/src/control/viewer/main_control.h "#pragma once\n#include \"hosting/form.h\"\n")
file(WRITE ${WORK}/platform/user32/user32.cpp "#include \"hosting/form.h\"\n")
file(WRITE ${WORK}/platform/hosting/picture.cpp "#include \"form.h\"\n  #  include \"dx7/dx7.h\"\n")
file(WRITE ${WORK}/platform/com/core/variant.cpp "#include \"control/viewer/main_control.h\"\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(out "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes:\n${out}")
endif()
foreach(expected
    "platform/user32/user32.cpp \\(layer 1, platform/user32\\) includes \"hosting/form.h\""
    "platform/hosting/picture.cpp \\(layer 3, platform/hosting\\) includes \"dx7/dx7.h\""
    "platform/com/core/variant.cpp \\(layer 1, platform/com/core\\) includes \"control/viewer/main_control.h\""
    "3 faults against the layers")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "not reported: ${expected}\n${out}")
  endif()
endforeach()
if(out MATCHES "main_control.h \\(|includes \"form.h\"")
  message(FATAL_ERROR "an allowed include was reported:\n${out}")
endif()
