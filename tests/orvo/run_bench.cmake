# Runs `orvo bench` and checks that standard output is exactly its figures, one `name value`
# line each, in order, with the requested frame count; that the processor time of the frames
# lies within the process's; and, with -DPACE=HZ (passed on as --pace), that the frames came
# no faster than that:
#   cmake -DORVO=... -DREGISTRY=... -DFRAMES=N "-DARGS=arg;..." [-DPACE=HZ] -P run_bench.cmake
if(PACE)
  list(APPEND ARGS --pace ${PACE})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ORVO_REGISTRY=${REGISTRY} ${ORVO} bench --frames ${FRAMES} ${ARGS}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
set(n "[0-9]+(\\.[0-9]+)?")
set(expected "^threads [1-9][0-9]*\ntexture_load_ms ${n}\nframes ${FRAMES}\nframes_per_second ${n}\n")
string(APPEND expected "frame_ms_median ${n}\nframe_ms_p99 ${n}\nrender_ns_per_pixel ${n}\n")
string(APPEND expected "present_ns_per_pixel ${n}\ncpu_ms_per_frame ${n}\n")
string(APPEND expected "process_cpu_ms ${n}\npeak_rss_mb [1-9][0-9]*\n$")
if(NOT out MATCHES "${expected}")
  message(FATAL_ERROR "standard output is not the figures:\n${out}\nstderr:\n${err}")
endif()

# In whole microseconds: cpu_ms_per_frame has three decimals, process_cpu_ms one.
string(REGEX MATCH "cpu_ms_per_frame ([0-9]+)\\.([0-9][0-9][0-9])" _ "${out}")
math(EXPR frames_us "(${CMAKE_MATCH_1} * 1000 + ${CMAKE_MATCH_2}) * ${FRAMES}")
string(REGEX MATCH "process_cpu_ms ([0-9]+)\\.([0-9])" _ "${out}")
math(EXPR process_us "${CMAKE_MATCH_1} * 1000 + ${CMAKE_MATCH_2} * 100")
# Each per-frame figure is rounded to a microsecond, the process's to a tenth of a millisecond.
math(EXPR slack "${FRAMES} + 100")
math(EXPR bound "${process_us} + ${slack}")
if(frames_us LESS_EQUAL 0 OR frames_us GREATER bound)
  message(FATAL_ERROR "the frames' processor time (${frames_us} us) is not within the "
    "process's (${process_us} us):\n${out}")
endif()

if(PACE)
  string(REGEX MATCH "frames_per_second ([0-9]+\\.[0-9])" _ "${out}")
  if(CMAKE_MATCH_1 GREATER "${PACE}.05")
    message(FATAL_ERROR "paced at ${PACE} frames a second, the frames came faster:\n${out}")
  endif()
endif()
