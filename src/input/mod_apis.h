#pragma once
// modAPIs: thin wrappers of the cursor clip.
#include <cstdint>

#include "com/core/variant.h"

namespace orvo {

com::Variant ClipCursorToRect(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2,
                              std::int32_t& Y2);
// Frees the cursor from any clip, also one that someone else set.
com::Variant ReleaseCursorClip();

}  // namespace orvo
