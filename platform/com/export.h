#pragma once
// ORVO_COM_API marks what platform_com offers the layers above it; the library is built with
// hidden visibility, so everything else stays inside it and its own calls bind directly.
#define ORVO_COM_API __attribute__((visibility("default")))
