#pragma once
// The screen's geometry with the old platform's names: 32-bit signed pixels, right and bottom
// exclusive. It lives at the lowest layer so that back ends and every layer above share it.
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
