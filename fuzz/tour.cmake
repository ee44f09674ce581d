# Tour files of both kinds, read and planned against a picture of a made-up size: the parser's
# limits, every member's checks, the geometry and the hotspot rectangles.
# The library's own packages are found again: imported targets belong to the folder that finds
# them.
find_package(nlohmann_json REQUIRED)
find_package(exiv2 REQUIRED)
orvo_fuzz_library(orvo_panorama_fuzz FROM orvo_panorama)
foreach(kind tour scene_config)
  orvo_fuzz(fuzz_${kind} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tour/tour_fuzz.cpp
    LIBS orvo_panorama_fuzz)
  orvo_warnings(fuzz_${kind})
endforeach()
target_compile_definitions(fuzz_scene_config PRIVATE ORVO_FUZZ_SCENE_CONFIG=1)

# The XMP of a picture, which the tour check reads from every panorama's file.
orvo_fuzz(fuzz_xmp SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xmp/xmp_fuzz.cpp LIBS orvo_panorama_fuzz)
orvo_warnings(fuzz_xmp)
