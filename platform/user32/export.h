#pragma once
// ORVO_USER32_API marks what platform_user32 offers the layers above it; the library is built with
// hidden visibility, so everything else stays inside it and its own calls bind directly.
#define ORVO_USER32_API __attribute__((visibility("default")))
