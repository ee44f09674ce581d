# Runs `orvo bench` and checks that standard output is exactly its figures, one `name value`
# line each, in order, with the requested frame count:
#   cmake -DORVO=... -DREGISTRY=... -DFRAMES=N "-DARGS=arg;..." -P run_bench.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env ORVO_REGISTRY=${REGISTRY} ${ORVO} bench --frames ${FRAMES} ${ARGS}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
set(n "[0-9]+(\\.[0-9]+)?")
set(expected "^threads [1-9][0-9]*\ntexture_load_ms ${n}\nframes ${FRAMES}\nframes_per_second ${n}\n")
string(APPEND expected "frame_ms_median ${n}\nframe_ms_p99 ${n}\nrender_ns_per_pixel ${n}\n")
string(APPEND expected "present_ns_per_pixel ${n}\npeak_rss_mb [1-9][0-9]*\n$")
if(NOT out MATCHES "${expected}")
  message(FATAL_ERROR "standard output is not the figures:\n${out}\nstderr:\n${err}")
endif()
