# The entry points above the decoders that take a picture file by its path: the surface from
# file behind the texture loaders, and picture objects (bitmaps, icons, cursors). They link
# instrumented copies of their libraries, the decoders' among them.
orvo_fuzz_library(platform_dx7_fuzz FROM platform_dx7 SWAP platform_imaging platform_imaging_fuzz)
orvo_fuzz_library(platform_hosting_fuzz FROM platform_hosting SWAP platform_imaging platform_imaging_fuzz)
orvo_fuzz(fuzz_surface_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/imaging/surface_file_fuzz.cpp
  LIBS platform_dx7_fuzz platform_imaging_fuzz platform_backend_headless)
orvo_fuzz(fuzz_picture_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/imaging/picture_file_fuzz.cpp
  LIBS platform_hosting_fuzz platform_imaging_fuzz platform_backend_headless)
foreach(target fuzz_surface_file fuzz_picture_file)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/imaging/input_file.cpp)
  orvo_warnings(${target})
endforeach()
