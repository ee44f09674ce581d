#pragma once
// ORVO_DX7_API marks what platform_dx7 offers the layers above it; the library is built with
// hidden visibility, so everything else stays inside it and its own calls bind directly.
#define ORVO_DX7_API __attribute__((visibility("default")))
