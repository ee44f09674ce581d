#pragma once
// Set-up stage: a clipped polygon to screen space, culled, with its edges and the screen
// gradients of 1/w, u/w and v/w for perspective-correct texturing.
//
// Coverage rule (that era's devices): pixel (i, j) is covered when the sample point (i, j),
// integer coordinates with no half-pixel offset, lies inside; a sample exactly on an edge
// belongs to the polygon when the edge is a left or a top edge. Rows j run from ceil(top)
// to ceil(bottom) − 1, columns from ceil(left) to ceil(right) − 1. Every edge computes its
// x at a row from its endpoints in a fixed (top to bottom) order, so adjacent polygons agree
// on the pixels along a shared edge to the bit: each is drawn exactly once.
#include <algorithm>
#include <array>
#include <cstdint>

#include "dx7/d3d/clip.h"
#include "user32/rect.h"

namespace dx7::d3d {

enum class CullMode : std::uint8_t { None, Clockwise, CounterClockwise };

// Clip space to pixels: x' = left + (1 + x/w)·halfWidth, y' = top + (1 − y/w)·halfHeight.
// Nothing outside the scissor (the viewport within the render target) is written.
struct ViewportMap {
    double left = 0, top = 0, halfWidth = 0, halfHeight = 0;
    RECT scissor;
};

// value(x, y) = value0 + dx·(x − x0) + dy·(y − y0)
struct Gradient {
    double value0 = 0, dx = 0, dy = 0, x0 = 0, y0 = 0;
    // The part that depends on the row only: value(x, row) = RowBase(row) + dx·x.
    double RowBase(std::int32_t row) const { return value0 + dy * (row - y0) - dx * x0; }
};

struct Edge {
    double xTop = 0, yTop = 0, slope = 0;  // x(y) = xTop + (y − yTop)·slope
    std::int32_t rowBegin = 0, rowEnd = 0;  // rows whose sample lies on the edge's span
    bool left = false;                      // bounds the polygon on the left (else right)
    double XAt(std::int32_t row) const { return xTop + (row - yTop) * slope; }
};

struct PolygonSetup {
    std::array<Edge, kMaxClipVertices> edges;
    int edgeCount = 0;
    std::int32_t rowBegin = 0, rowEnd = 0;  // within the scissor
    std::int32_t colBegin = 0, colEnd = 0;  // the scissor's columns
    Gradient invW, uOverW, vOverW;
};

// Culling: Clockwise culls polygons that appear clockwise on the screen (y down),
// CounterClockwise those that appear counter-clockwise. False when nothing is to be drawn
// (culled, without area, or outside the scissor).
bool SetupPolygon(const ClipPolygon& polygon, const ViewportMap& viewport, CullMode cull,
                  PolygonSetup& out);

// ceil(v) limited to [lo, hi]; NaN gives lo. Inside the limits v fits an int32, and
// ceil(v) is its truncation, plus one when that lies below v: no call into libm per row.
inline std::int32_t CeilWithin(double v, std::int32_t lo, std::int32_t hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    const auto t = static_cast<std::int32_t>(v);
    return t + (static_cast<double>(t) < v ? 1 : 0);
}

// The columns [first, end) that a polygon with these edges covers on `row`, within
// [colBegin, colEnd); false when it covers none.
inline bool RowSpan(const Edge* edges, int edgeCount, std::int32_t row, std::int32_t colBegin,
                    std::int32_t colEnd, std::int32_t& first, std::int32_t& end) {
    double xl = 0, xr = 0;
    bool hasLeft = false, hasRight = false;
    for (int k = 0; k < edgeCount; ++k) {
        const Edge& e = edges[k];
        if (row < e.rowBegin || row >= e.rowEnd) continue;
        const double x = e.XAt(row);
        // A convex polygon has one left and one right edge per row; on nearly flat ones
        // rounding may give two, and the narrower span is the safe one.
        if (e.left) {
            xl = hasLeft ? std::max(xl, x) : x;
            hasLeft = true;
        } else {
            xr = hasRight ? std::min(xr, x) : x;
            hasRight = true;
        }
    }
    if (!hasLeft || !hasRight) return false;
    first = CeilWithin(xl, colBegin, colEnd);
    end = CeilWithin(xr, colBegin, colEnd);
    return first < end;
}

}  // namespace dx7::d3d
