#pragma once
// ORVO_WORKERS_API marks what platform_workers offers the layers above it; the library is built
// with hidden visibility, so everything else stays inside it.
#define ORVO_WORKERS_API __attribute__((visibility("default")))
