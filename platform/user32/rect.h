#pragma once
#include <cstdint>

#include "user32/export.h"

// RECT, POINT and SIZE belong to the back-end contract, the lowest layer; user32 adds its helpers.
#include "backend/geometry.h"

namespace user32 {
inline std::int64_t Width(const RECT& r) { return std::int64_t{r.Right} - r.Left; }
inline std::int64_t Height(const RECT& r) { return std::int64_t{r.Bottom} - r.Top; }
inline bool IsEmpty(const RECT& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
ORVO_USER32_API RECT Intersect(const RECT& a,
                               const RECT& b);  // empty (all zero) when they do not overlap
}  // namespace user32
