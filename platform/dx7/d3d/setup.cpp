/*
 * Takes one clipped polygon to the screen-space edges and attribute planes from which the row
 * loops work. SetupPolygon projects the vertices first, since orientation, culling, row range,
 * edges and gradients are all computed from the projected positions. It fills the result as it
 * goes, so after a false return the output may be partly written and must not be used.
 */
#include "dx7/d3d/setup.h"

#include <cmath>

namespace dx7::d3d {

namespace {

// Attributes are kept divided by w because those quotients vary linearly across the screen, while
// u and v themselves do not under perspective.
struct ScreenVertex {
    double x = 0, y = 0;
    double invW = 0, uOverW = 0, vOverW = 0;
};

// Solves the plane through three vertices; area2 must be their Area2 in the same order, and
// nonzero. With a (0,0), b (4,0), c (0,2) and values 1, 3, 2, area2 is 8 and dx and dy are both
// 0.5, which gives 3 back at b.
Gradient MakeGradient(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                      double ScreenVertex::*field, double area2) {
    const double d1 = b.*field - a.*field, d2 = c.*field - a.*field;
    Gradient g;
    g.value0 = a.*field;
    g.x0 = a.x;
    g.y0 = a.y;
    g.dx = (d1 * (c.y - a.y) - d2 * (b.y - a.y)) / area2;
    g.dy = (d2 * (b.x - a.x) - d1 * (c.x - a.x)) / area2;
    return g;
}

double Area2(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

}  // namespace

bool SetupPolygon(const ClipPolygon& polygon, const ViewportMap& vp, CullMode cull,
                  PolygonSetup& out) {
    const int n = polygon.count;
    if (n < 3) return false;

    std::array<ScreenVertex, kMaxClipVertices> s;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& c = polygon.v[i];
        // Written negated so that a NaN w is rejected too.
        if (!(c.w > 0)) return false;  // only on degenerate projections; nothing sensible to draw
        const double invW = 1.0 / c.w;
        s[i].x = vp.left + (1.0 + c.x * invW) * vp.halfWidth;
        s[i].y = vp.top + (1.0 - c.y * invW) * vp.halfHeight;
        s[i].invW = invW;
        s[i].uOverW = c.u * invW;
        s[i].vOverW = c.v * invW;
        if (!std::isfinite(s[i].x) || !std::isfinite(s[i].y)) return false;
    }

    // Orientation from the whole polygon's signed area (positive: clockwise, y down).
    double area2 = 0;
    for (int i = 1; i + 1 < n; ++i) area2 += Area2(s[0], s[i], s[i + 1]);
    if (!(area2 != 0) || !std::isfinite(area2)) return false;
    const bool clockwise = area2 > 0;
    if ((cull == CullMode::Clockwise && clockwise) || (cull == CullMode::CounterClockwise && !clockwise))
        return false;

    const RECT& sc = vp.scissor;
    out.colBegin = sc.Left;
    out.colEnd = sc.Right;
    double yMin = s[0].y, yMax = s[0].y;
    for (int i = 1; i < n; ++i) {
        yMin = std::fmin(yMin, s[i].y);
        yMax = std::fmax(yMax, s[i].y);
    }
    // Sample rows from 2.3 to 5.0 are 3 and 4: a row exactly on the bottom is left out.
    out.rowBegin = CeilWithin(yMin, sc.Top, sc.Bottom);
    out.rowEnd = CeilWithin(yMax, sc.Top, sc.Bottom);
    if (out.rowBegin >= out.rowEnd || sc.Left >= sc.Right) return false;

    // Edges going down the screen bound a clockwise polygon on the right.
    out.edgeCount = 0;
    for (int i = 0; i < n; ++i) {
        const ScreenVertex& a = s[i];
        const ScreenVertex& b = s[(i + 1) % n];
        if (a.y == b.y) continue;  // horizontal edges cover no sample rows of their own
        const bool down = b.y > a.y;
        const ScreenVertex& top = down ? a : b;
        const ScreenVertex& bottom = down ? b : a;
        Edge& e = out.edges[out.edgeCount++];
        e.xTop = top.x;
        e.yTop = top.y;
        e.slope = (bottom.x - top.x) / (bottom.y - top.y);
        e.rowBegin = CeilWithin(top.y, sc.Top, sc.Bottom);
        e.rowEnd = CeilWithin(bottom.y, sc.Top, sc.Bottom);
        // On a counter-clockwise polygon the sides swap, so a downward edge is a left one.
        e.left = down != clockwise;
    }

    // Gradients from the fan triangle with the largest area (the best conditioned).
    int best = 1;
    double bestArea = 0;
    for (int i = 1; i + 1 < n; ++i) {
        const double a = std::fabs(Area2(s[0], s[i], s[i + 1]));
        if (a > bestArea) {
            bestArea = a;
            best = i;
        }
    }
    const ScreenVertex &a = s[0], &b = s[best], &c = s[best + 1];
    // Signed again, unlike the area used for choosing: MakeGradient needs the sign to match the
    // vertex order.
    const double fanArea = Area2(a, b, c);
    if (!(fanArea != 0)) return false;
    out.invW = MakeGradient(a, b, c, &ScreenVertex::invW, fanArea);
    out.uOverW = MakeGradient(a, b, c, &ScreenVertex::uOverW, fanArea);
    out.vOverW = MakeGradient(a, b, c, &ScreenVertex::vOverW, fanArea);
    return true;
}

}  // namespace dx7::d3d
