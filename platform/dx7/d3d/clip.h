#pragma once
// Clip stage: triangles against the view volume in homogeneous space: the near and far
// planes 0 <= z <= w, and on x and y a guard band -G·w <= x, y <= G·w, G = kGuardBand.
// Clipping x and y at the band rather than at the view's edges keeps the edges that cross
// the viewport's border the triangle's own, so the set-up's scissor cuts them at whole
// pixels; an edge made by clipping exactly at the border would land a rounding error to
// either side of the border's sample row and could lose it.
//
// A new vertex on an edge is always interpolated from the edge's inside end towards its
// outside end, so two triangles sharing an edge get bit-identical vertices on it and meet
// without gaps or overlaps after rasterization.
#include <array>

#include "dx7/d3d/transform.h"

namespace dx7::d3d {

constexpr double kGuardBand = 4;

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
