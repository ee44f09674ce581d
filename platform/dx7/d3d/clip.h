#pragma once
// Clip stage: triangles against the view volume in homogeneous space,
// 0 <= z <= w (near and far planes) and -w <= x, y <= w.
//
// A new vertex on an edge is always interpolated from the edge's inside end towards its
// outside end, so two triangles sharing an edge get bit-identical vertices on it and meet
// without gaps or overlaps after rasterization.
#include <array>

#include "dx7/d3d/transform.h"

namespace dx7::d3d {

// Each of the six planes adds at most one vertex to a convex polygon (3 + 6); the room
// beyond that absorbs rounding on nearly flat polygons, which are dropped if they need more.
constexpr int kMaxClipVertices = 16;

struct ClipPolygon {
    std::array<ClipVertex, kMaxClipVertices> v;
    int count = 0;  // below 3: nothing visible
};

// The part of triangle abc inside the view volume, as a convex polygon with the triangle's
// orientation.
void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, ClipPolygon& out);

}  // namespace dx7::d3d
