#pragma once
// The screen's geometry with the old platform's names: 32-bit signed pixels, right and bottom
// exclusive. It lives at the lowest layer so that back ends and every layer above share it.
#include <algorithm>
#include <cstdint>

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

struct SIZE {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    bool operator==(const SIZE&) const = default;
};

// The helpers every layer measures rectangles with. Lengths are 64-bit so that the width of
// any RECT, even one spanning the whole 32-bit range, is exact; a reversed rectangle has a
// negative length and is empty.
namespace backend {

inline std::int64_t Width(const RECT& r) { return std::int64_t{r.Right} - r.Left; }
inline std::int64_t Height(const RECT& r) { return std::int64_t{r.Bottom} - r.Top; }
inline bool IsEmpty(const RECT& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// The overlap of two rectangles; empty (all zero) when they do not overlap.
inline RECT Intersect(const RECT& a, const RECT& b) {
    const RECT r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
    return IsEmpty(r) ? RECT{} : r;
}

// A point held on the nearest pixel of a rectangle whose right and bottom are exclusive; an
// empty rectangle holds it on its left and top edges.
inline POINT ClampInto(POINT p, const RECT& r) {
    const auto hold = [](std::int32_t v, std::int32_t low, std::int32_t end) {
        return std::clamp(v, low, end > low ? end - 1 : low);
    };
    return POINT{hold(p.x, r.Left, r.Right), hold(p.y, r.Top, r.Bottom)};
}

}  // namespace backend
