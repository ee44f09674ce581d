#pragma once
// ORVO_HOSTING_API marks what platform_hosting offers the layers above it; the library is built
// with hidden visibility, so everything else stays inside it and its own calls bind directly.
#define ORVO_HOSTING_API __attribute__((visibility("default")))
