#pragma once
#include <cstdint>

// RECT and POINT with the old platform's field names; 32-bit signed, right and bottom exclusive.
struct RECT {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const RECT&) const = default;
};

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const POINT&) const = default;
};

namespace user32 {
inline std::int64_t Width(const RECT& r) { return std::int64_t{r.Right} - r.Left; }
inline std::int64_t Height(const RECT& r) { return std::int64_t{r.Bottom} - r.Top; }
inline bool IsEmpty(const RECT& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
RECT Intersect(const RECT& a, const RECT& b);  // empty (all zero) when they do not overlap
}  // namespace user32
