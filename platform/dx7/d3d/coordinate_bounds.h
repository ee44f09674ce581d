#pragma once
// Bounds on the texture coordinates a polygon's pixels get in the row loops, so that a loop
// can leave out its per-pixel test for coordinates outside the texture where none can fall.
#include "dx7/d3d/spans.h"
#include "dx7/export.h"

namespace dx7::d3d {

// Whether every pixel the rows can draw (rows [rowBegin, rowEnd), columns within both
// [x0, x1) and [colMin, colMax)) has its texture coordinates, as the loops compute them,
// inside the texture: 1/w stays positive and u·width, v·height within [0, size), allowing for
// every rounding on the way. Then no pixel wraps and the loops need not look. False where it
// cannot be shown, as near the texture's edges.
ORVO_DX7_API bool CoordinatesStayInside(const WordRows& rows, const WordTexture& tex);

}  // namespace dx7::d3d
