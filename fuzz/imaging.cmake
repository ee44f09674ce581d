# One target per picture format, all through Decoder::Open and DecodeInto; each keeps to its own
# format by the file's signature, so that its corpus stays on that decoder.
orvo_fuzz_library(platform_imaging_fuzz FROM platform_imaging)
# Checksums are not checked while fuzzing, so that mutations reach the data behind them.
target_compile_definitions(platform_imaging_fuzz PRIVATE ORVO_IMAGING_FUZZING=1)
foreach(format bmp ico jpeg png gif tiff webp)
  string(TOUPPER ${format} upper)
  orvo_fuzz(fuzz_${format} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/imaging/decode_fuzz.cpp LIBS platform_imaging_fuzz)
  target_compile_definitions(fuzz_${format} PRIVATE ORVO_FUZZ_${upper}=1)
  orvo_warnings(fuzz_${format})
endforeach()
