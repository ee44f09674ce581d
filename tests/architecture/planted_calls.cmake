# Compiles a small tree of the system's folders and runs the call check on its objects: a
# procedure calling one of a higher layer, and one calling another folder's on its own
# layer, must both be reported; a downward call, a call inside a folder, the hookup of an
# event handler and the automation object's forwarding must not.
#   cmake -DCHECK=<CheckCalls.cmake> -DTABLE=<layers.txt> -DCXX=<compiler> -DNM=<nm>
#         -DWORK=<scratch folder> -P planted_calls.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/src/control/viewer/main_control.h [[
#pragma once
struct MainControl_ID6 {
    void DebugTrace();
    void CleanUp();
    void RunEngine();
    void HoverStep();
    void timerStartEngine_Timer();
    void BuildChildControls();
};
]])
set(objects)
function(plant path body)
  file(WRITE ${WORK}/src/${path} "#include \"control/viewer/main_control.h\"\n${body}\n")
  set(object ${WORK}/objects/orvo_control.dir/${path}.o)
  get_filename_component(dir ${object} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${CXX} -std=c++20 -O0 -I${WORK}/src -c ${WORK}/src/${path} -o ${object}
    RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not compile ${path}: ${err}")
  endif()
  set(objects ${objects} ${object} PARENT_SCOPE)
endfunction()
# The trace hook on the engine's layer, called from render: upward.
plant(engine/debug_trace.cpp "void MainControl_ID6::DebugTrace() {}")
plant(render/device_setup.cpp "void MainControl_ID6::CleanUp() { DebugTrace(); }")
# The engine calls down and inside its own folder.
plant(engine/run_engine.cpp "void MainControl_ID6::RunEngine() { CleanUp(); DebugTrace(); }")
plant(engine/timer.cpp "void MainControl_ID6::timerStartEngine_Timer() { RunEngine(); }")
# input calls up into the engine and down into render.
plant(input/hotspots.cpp "void MainControl_ID6::HoverStep() { CleanUp(); RunEngine(); }")
# images calls render, another folder of its own layer.
plant(images/texture_loading.cpp "void Load(MainControl_ID6& c) { c.CleanUp(); }")
# The control hooks up its timer's event handler, and its automation object forwards.
plant(control/viewer/main_control.cpp
  "void MainControl_ID6::BuildChildControls() { auto tick = [this] { timerStartEngine_Timer(); }; tick(); }")
plant(control/viewer/main_control_object.cpp
  "void Forward(MainControl_ID6& c) { c.RunEngine(); c.HoverStep(); }")
list(JOIN objects "|" objects)

execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DPREFIX=src -DOBJECTS=${objects}
    -DTABLE=${TABLE} -P ${CHECK}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(out "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed objects with upward calls:\n${out}")
endif()
foreach(expected
    "src/render/device_setup.cpp \\(layer 5, src/render\\) calls MainControl_ID6::DebugTrace\\(\\), defined in src/engine/debug_trace.cpp"
    "src/input/hotspots.cpp \\(layer 6, src/input\\) calls MainControl_ID6::RunEngine\\(\\), defined in src/engine/run_engine.cpp"
    "src/images/texture_loading.cpp \\(layer 5, src/images\\) calls MainControl_ID6::CleanUp\\(\\), defined in src/render/device_setup.cpp"
    "3 calls against the layers")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "not reported: ${expected}\n${out}")
  endif()
endforeach()
if(out MATCHES "(^|\n)src/(engine/[a-z_]+|control/viewer/main_control[a-z_]*)\\.cpp \\(" OR
   out MATCHES "hotspots.cpp [^\n]*CleanUp")
  message(FATAL_ERROR "an allowed call was reported:\n${out}")
endif()
