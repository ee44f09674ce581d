# The control library exports its five entry points and nothing else, and a platform library
# keeps its internals to itself (the device's triangle clip and set-up are two):
#   cmake -DNM=<nm> -DCONTROL=<.ocx> -DDX7=<libplatform_dx7.so> -P exports.cmake
function(dynamic_symbols library out)
  execute_process(COMMAND ${NM} -D --defined-only ${library}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${library}")
  endif()
  string(REGEX MATCHALL "[^ \n]+\n" names "${text}")
  list(TRANSFORM names STRIP)
  list(SORT names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

dynamic_symbols(${CONTROL} control)
set(entry_points DllCanUnloadNow DllGetClassObject DllGetVersion DllRegisterServer
  DllUnregisterServer)
if(NOT control STREQUAL "${entry_points}")
  list(JOIN control "\n  " shown)
  message(FATAL_ERROR "${CONTROL} exports, beyond or instead of its five entry points:\n  ${shown}")
endif()

dynamic_symbols(${DX7} dx7)
if(NOT dx7 MATCHES "DirectDrawSurface7")
  message(FATAL_ERROR "${DX7} exports none of its surface: is it the library?")
endif()
if(dx7 MATCHES "ClipTriangle|SetupPolygon")
  message(FATAL_ERROR "${DX7} exports the device's internal clip or set-up")
endif()
