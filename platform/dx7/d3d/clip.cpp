/*
 * Clips one triangle, in homogeneous coordinates, against six planes in turn and leaves the
 * remaining polygon in the caller's buffer. Outcodes first settle the triangles that need no
 * cutting. For the rest, each crossed plane reads one buffer and writes the other, then the two
 * swap roles. A count of 0 means that nothing is left.
 */
#include "dx7/d3d/clip.h"

#include <utility>

namespace dx7::d3d {

namespace {

constexpr int kPlanes = 6;

// Signed distance to plane p: inside where >= 0.
inline double Distance(const ClipVertex& v, int p) {
    switch (p) {
        case 0: return v.z;        // near
        case 1: return v.w - v.z;  // far
        case 2: return kGuardBand * v.w + v.x;  // left
        case 3: return kGuardBand * v.w - v.x;  // right
        case 4: return kGuardBand * v.w + v.y;  // bottom
        default: return kGuardBand * v.w - v.y; // top
    }
}

inline unsigned Outcode(const ClipVertex& v) {
    unsigned code = 0;
    for (int p = 0; p < kPlanes; ++p)
        if (!(Distance(v, p) >= 0)) code |= 1u << p;  // NaN counts as outside
    return code;
}

// The point where the edge from `in` (inside) to `out` (outside) crosses plane p.
inline ClipVertex Cross(const ClipVertex& in, const ClipVertex& out, double dIn, double dOut) {
    // With dIn >= 0 and dOut < 0 the divisor is positive and t lies in [0, 1): distances 1 and -3
    // give t = 0.25, a quarter of the way out.
    const double t = dIn / (dIn - dOut);
    ClipVertex r;
    r.x = in.x + t * (out.x - in.x);
    r.y = in.y + t * (out.y - in.y);
    r.z = in.z + t * (out.z - in.z);
    r.w = in.w + t * (out.w - in.w);
    r.u = in.u + t * (out.u - in.u);
    r.v = in.v + t * (out.v - in.v);
    return r;
}

}  // namespace

void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, ClipPolygon& out) {
    const unsigned ca = Outcode(a), cb = Outcode(b), cc = Outcode(c);
    out.count = 0;
    // Codes 1, 1 and 3 share bit 0 and are rejected. Codes 1, 2 and 4 share none, yet the triangle
    // may still miss the volume; the cutting below finds that out.
    if (ca & cb & cc) return;  // all outside one plane
    out.v[0] = a;
    out.v[1] = b;
    out.v[2] = c;
    out.count = 3;
    const unsigned crossed = ca | cb | cc;
    if (!crossed) return;

    ClipPolygon scratch;
    ClipPolygon* src = &out;
    ClipPolygon* dst = &scratch;
    for (int p = 0; p < kPlanes; ++p) {
        // Cutting only makes points between existing ones, so a plane that no original vertex was
        // outside of needs no pass.
        if (!(crossed & (1u << p))) continue;
        dst->count = 0;
        for (int i = 0; i < src->count; ++i) {
            const ClipVertex& cur = src->v[i];
            const ClipVertex& next = src->v[(i + 1) % src->count];
            const double dc = Distance(cur, p), dn = Distance(next, p);
            const bool curIn = dc >= 0, nextIn = dn >= 0;
            // One edge can add two vertices, its start and a crossing, so room for both is
            // required beforehand; otherwise the whole polygon is dropped.
            if (dst->count + 2 > kMaxClipVertices) {
                out.count = 0;
                return;
            }
            if (curIn) dst->v[dst->count++] = cur;
            // Cross gets the inside vertex first in both cases, so two triangles walking a shared
            // edge in opposite directions compute the same crossing point.
            if (curIn && !nextIn)
                dst->v[dst->count++] = Cross(cur, next, dc, dn);
            else if (!curIn && nextIn)
                dst->v[dst->count++] = Cross(next, cur, dn, dc);
        }
        std::swap(src, dst);
        if (src->count < 3) {
            out.count = 0;
            return;
        }
    }
    // After an odd number of passes the result lies in the scratch buffer and has to be copied
    // back.
    if (src != &out) out = *src;
}

}  // namespace dx7::d3d
