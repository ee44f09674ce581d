#include "dx7/d3d/coordinate_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dx7::d3d {

namespace {

// A pixel of the box's corners.
struct Corner {
    std::int32_t row, col;
};

// The largest term of a plane's value at the box's pixels as the loops compute it (the row's
// base value0 + dy·(row − y0) − dx·x0, plus dx·column): each rounding on the way is within a
// unit in the last place of it. Every term's size is largest at a corner.
inline double LargestTerm(const Gradient& g, const Corner (&corners)[4]) {
    double largest = 0;
    for (const Corner& p : corners)
        largest = std::max(largest, std::abs(g.value0) + std::abs(g.dy * (p.row - g.y0)) +
                                        std::abs(g.dx * g.x0) + std::abs(g.dx * p.col) +
                                        std::abs(g.RowBase(p.row) + g.dx * p.col));
    return largest;
}

}  // namespace

// Exactly, 1/w and u/w are linear in the row and the column, so 1/w is smallest at a corner of
// the box and u = (u/w)/(1/w), where 1/w stays positive, is largest and smallest at corners
// too (a ratio of linear functions is monotonic along any line). The loops' values differ from
// the exact ones by the roundings of the planes (five or six, each within a unit in the last
// place of the largest term), of the reciprocal and of the products: the corners are computed
// here as the loops compute them, and the allowance is several times what those roundings can
// add up to, at both the corners and any pixel.
bool CoordinatesStayInside(const WordRows& r, const WordTexture& t) {
    constexpr double kUlp = 0x1p-53;
    const std::int32_t c0 = std::max(r.x0, r.colMin), c1 = std::min(r.x1, r.colMax) - 1;
    if (r.rowBegin >= r.rowEnd || c0 > c1) return true;  // no pixel
    const std::int32_t r0 = r.rowBegin, r1 = r.rowEnd - 1;
    const Corner corners[4] = {{r0, c0}, {r0, c1}, {r1, c0}, {r1, c1}};
    const Gradient& q = *r.invW;
    double invW[4];
    for (int k = 0; k < 4; ++k) invW[k] = q.RowBase(corners[k].row) + q.dx * corners[k].col;
    const double planeQ = 16 * kUlp * LargestTerm(q, corners);
    const double lowQ = *std::min_element(invW, invW + 4) - planeQ;
    if (!(lowQ > 0)) return false;
    // One coordinate scaled by the texture's size, as the loops compute it.
    const auto stays = [&](const Gradient& g, std::int32_t size) {
        const double extent = size;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (int k = 0; k < 4; ++k) {
            const double w = 1.0 / invW[k];
            const double x = (g.RowBase(corners[k].row) + g.dx * corners[k].col) * w * extent;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        const double largest = std::max(std::abs(lo), std::abs(hi));
        const double plane = 16 * kUlp * LargestTerm(g, corners);
        const double allowance =
            4 * (extent * plane + largest * planeQ) / lowQ + 16 * kUlp * largest;
        return lo - allowance > 0 && hi + allowance < extent;
    };
    return stays(*r.uOverW, t.width) && stays(*r.vOverW, t.height);
}

}  // namespace dx7::d3d
