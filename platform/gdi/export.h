#pragma once
// ORVO_GDI_API marks what platform_gdi offers the layers above it; the library is built with
// hidden visibility, so everything else stays inside it and its own calls bind directly.
#define ORVO_GDI_API __attribute__((visibility("default")))
