#pragma once
// ORVO_IMAGING_API marks what platform_imaging offers the layers above it; the library is built
// with hidden visibility, so everything else stays inside it and its own calls bind directly.
#define ORVO_IMAGING_API __attribute__((visibility("default")))
