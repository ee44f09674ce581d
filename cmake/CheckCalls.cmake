# Fails when an object of the system refers to a function or variable that an object of a
# folder on a higher layer defines, or one of another folder on its own layer, by the table in
# layers.txt. A reference is what the linker resolves: a call, a member pointer, an entry of a
# table of virtual functions. Every procedure of MainControl_ID6 is a member of one class, so
# only the objects show which folder's procedure calls which.
#   cmake -DNM=<nm> -DOBJECTS=<object|object|...> -DPREFIX=<source folder of the objects>
#         [-DTABLE=<layers.txt>] [-DCXXFILT=<c++filt>] -P CheckCalls.cmake
# An object named <target>.dir/<path>.o was compiled from PREFIX/<path>. Two kinds of
# reference are the hosting runtime's or the host's calls, not the control's own, and are not
# checked: those from the files that layers.txt lists as "entry" (the automation object runs
# the host's calls of every member), and those to event handlers, named object_Event
# (timerStartEngine_Timer, UserControl_KeyDown): the runtime calls them, the control's table of
# events only names them. A function defined in a header (inline, a template) is compiled
# into each object that uses it and is nobody's to offer; the include check holds headers.
cmake_minimum_required(VERSION 3.20)

if(NOT TABLE)
  set(TABLE ${CMAKE_CURRENT_LIST_DIR}/layers.txt)
endif()
if(NOT CXXFILT)
  find_program(CXXFILT NAMES c++filt llvm-cxxfilt REQUIRED)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/LayersTable.cmake)

# The symbols an object defines (kind "defined") or needs (kind "undefined"), mangled.
function(symbols object kind out)
  execute_process(COMMAND ${NM} --${kind}-only ${object}
    OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${object}: ${err}")
  endif()
  # Global definitions only (a local or weak one is no folder's to offer); every need.
  if(kind STREQUAL "defined")
    string(REGEX MATCHALL "[ \t][TDBR] [^ \t\n]+" found "${text}")
  else()
    string(REGEX MATCHALL "[ \t]U [^ \t\n]+" found "${text}")
  endif()
  list(TRANSFORM found REPLACE "^[ \t][A-Z] " "")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" objects "${OBJECTS}")
set(sources)
foreach(object ${objects})
  string(REGEX REPLACE "^.*\\.dir/(\\./)?(.*)\\.o$" "${PREFIX}/\\2" source "${object}")
  owner(${source} from)
  if(from STREQUAL "")
    message(FATAL_ERROR "${source}: in no folder of ${TABLE}")
  endif()
  set(source_of_${object} ${source})
  set(owner_of_${object} ${from})
  symbols(${object} defined offered)
  foreach(symbol ${offered})
    set(definer_${symbol} ${object})
  endforeach()
endforeach()

set(faults 0)
foreach(object ${objects})
  set(source ${source_of_${object}})
  if(source IN_LIST entries)
    continue()
  endif()
  set(from ${owner_of_${object}})
  symbols(${object} undefined needed)
  foreach(symbol ${needed})
    set(definer ${definer_${symbol}})
    if(NOT definer)
      continue()
    endif()
    set(to ${owner_of_${definer}})
    if(to STREQUAL from OR layer_${to} LESS layer_${from})
      continue()
    endif()
    execute_process(COMMAND ${CXXFILT} ${symbol} OUTPUT_VARIABLE name
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    # An event handler: the member's own name, before its parameters, is object_Event.
    string(REGEX REPLACE "\\(.*$" "" member "${name}")
    string(REGEX REPLACE "^.*::" "" member "${member}")
    if(member MATCHES "^[A-Za-z][A-Za-z0-9]*_[A-Z][A-Za-z]*$")
      continue()
    endif()
    message(NOTICE "${source} (layer ${layer_${from}}, ${from}) calls ${name}, defined in "
      "${source_of_${definer}} (layer ${layer_${to}}, ${to}): a folder calls only those on "
      "lower layers")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()
list(LENGTH objects n)
if(faults)
  message(FATAL_ERROR "${faults} calls against the layers, from ${n} objects")
endif()
message(STATUS "layers: ${n} objects call only downwards")
