#pragma once
// A 5 x 7 bitmap font for the host's own drawing (the menu strip, the demo tour's signs):
// capitals, digits, a few marks; small letters are drawn as capitals.
#include <cstdint>
#include <string_view>

#include "backend/backend.h"

namespace orvo {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Width in pixels of `text` at `scale` (one blank column between letters).
int TextWidth(std::string_view text, int scale);
// Draws `text` with its top-left corner at (x, y), each font pixel a scale x scale square of
// `color` (0x00RRGGBB). Columns wrap around the picture's width (a panorama's seam), rows are
// clipped.
void DrawText(backend::Pixels& target, int x, int y, std::string_view text, int scale,
              std::uint32_t color);

}  // namespace orvo
