#include "dx7/d3d/spans.h"

#include "dx7/d3d/coordinate_bounds.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dx7::d3d {

namespace {

inline std::uint32_t WordTexel(const WordTexture& t, std::int32_t x, std::int32_t y) {
    return (t.texels[std::int64_t{y} * t.pitchWords + x] | t.orMask) & t.andMask;
}

// Calls span(row pixels, first, end, attributes) for each row's part inside [x0, x1).
template <class SpanFn>
inline void ForEachRow(const WordRows& r, SpanFn&& span) {
    std::int32_t first = 0, end = 0;
    for (std::int32_t row = r.rowBegin; row < r.rowEnd; ++row) {
        if (!RowSpan(r.edges, r.edgeCount, row, r.colBegin, r.colEnd, first, end)) continue;
        first = std::max(first, r.x0);
        end = std::min(end, r.x1);
        if (first < end)
            span(reinterpret_cast<std::uint32_t*>(r.target + r.pitch * row), first, end,
                 AttributesOfRow(*r.invW, *r.uOverW, *r.vOverW, row));
    }
}

void WordRowsPortableSpan(std::uint32_t* row, std::int32_t first, std::int32_t end,
                          const RowAttributes& a, const WordTexture& t) {
    const double texW = t.width, texH = t.height;
    for (std::int32_t i = first; i < end; ++i) {
        const double w = 1.0 / (a.q + a.qdx * i);
        const double u = (a.u + a.udx * i) * w, v = (a.v + a.vdx * i) * w;
        row[i] = WordTexel(t, WrapTexel(u * texW, t.width), WrapTexel(v * texH, t.height));
    }
}

void WordRowsPortable(const WordRows& r, const WordTexture& t) {
    ForEachRow(r, [&t](std::uint32_t* row, std::int32_t first, std::int32_t end,
                       const RowAttributes& a) { WordRowsPortableSpan(row, first, end, a, t); });
}

// Lanes whose coordinate fell outside the texture wrap one by one, as the portable loop does;
// lanes outside `wanted` (bit k: lane k) read texel (0, 0) and are not stored.
void WrapLanes(const double* su, const double* sv, unsigned wanted, const WordTexture& t,
               std::int32_t* xs, std::int32_t* ys, int lanes) {
    for (int k = 0; k < lanes; ++k) {
        const bool on = (wanted >> k) & 1;
        xs[k] = on ? WrapTexel(su[k], t.width) : 0;
        ys[k] = on ? WrapTexel(sv[k], t.height) : 0;
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define ORVO_X86_SPANS 1

// A row's texels lie along a texture row, and the next screen row mostly reads the texture
// row below, at addresses no hardware prefetcher foresees: the AVX-512 loop asks for its
// first lines at a span's start.
inline void PrefetchNextTexelRow(const int* base, std::int32_t index, std::int32_t pitchWords) {
    // Addresses only: a prefetch of memory past the texture does nothing.
    const std::uintptr_t next =
        reinterpret_cast<std::uintptr_t>(base) +
        (std::uint64_t(std::uint32_t(index)) + std::uint32_t(pitchWords)) * 4;
    // Two rows down as well: a texture row serves about two screen rows, and a busy memory
    // takes longer than one of them to answer.
    const std::uintptr_t pitch = std::uint32_t(pitchWords) * std::uintptr_t{4};
    for (std::uintptr_t offset = 0; offset < 192; offset += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(next + offset), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(next + pitch + offset), _MM_HINT_T0);
    }
}

// The AVX2 loop asks a group at a time, for the lines under the group's first and last
// pixels two texel rows down: the next screen row mostly reads the texel row below this one,
// and a group ahead of that is early enough for memory to answer. Per group, not per span:
// the texel rows cross a span, and a large texture spends a line on a few pixels.
// (Defined for AVX2 itself: a helper without the target, inlined through TexelsAvx2, came out
// of GCC 12 without its prefetches.)
__attribute__((target("avx2"), always_inline)) inline void PrefetchTwoRowsBelow(
    std::uintptr_t twoRowsBelow, std::int32_t firstIndex, std::int32_t lastIndex) {
    _mm_prefetch(
        reinterpret_cast<const char*>(twoRowsBelow + std::uint32_t(firstIndex) * std::uintptr_t{4}),
        _MM_HINT_T0);
    _mm_prefetch(
        reinterpret_cast<const char*>(twoRowsBelow + std::uint32_t(lastIndex) * std::uintptr_t{4}),
        _MM_HINT_T0);
}

constexpr std::int32_t kPartRows = 64;

// Rows' parts inside the tile and the rows' 1/w, u/w and v/w bases, a column each, so that
// four rows' values are written at once. No initializers: the loops keep one of them that
// would otherwise be cleared for every polygon.
struct PartTable {
    std::int32_t line[kPartRows], first[kPartRows], end[kPartRows];
    double q[kPartRows], u[kPartRows], v[kPartRows];
    void Add(int& n, std::int32_t row, std::int32_t from, std::int32_t to, double qBase,
             double uBase, double vBase) {
        line[n] = row;
        first[n] = from;
        end[n] = to;
        q[n] = qBase;
        u[n] = uBase;
        v[n] = vBase;
        ++n;
    }
};

// Narrows [a, b) to the rows where pred holds, for a pred whose rows among them are a prefix
// or a suffix (a monotonic one): two looks at the ends, then halving.
template <class Pred>
inline void NarrowMonotonic(std::int32_t& a, std::int32_t& b, Pred&& pred) {
    if (a >= b) return;
    const bool atFirst = pred(a), atLast = pred(b - 1);
    if (atFirst == atLast) {
        if (!atFirst) b = a;
        return;
    }
    std::int32_t lo = a, hi = b - 1;  // pred(lo) == atFirst, pred(hi) == atLast
    while (hi - lo > 1) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        (pred(mid) == atFirst ? lo : hi) = mid;
    }
    if (atFirst)
        b = hi;
    else
        a = hi;
}

// Narrows [line, end) to the rows where the span between the left and the right edge can
// reach into columns [lo, hi): the right edge's x beyond lo and the left one's not beyond
// hi − 1; elsewhere the span's ceilings, limited to [lo, hi], meet. An edge's x is monotonic
// in the row where its slope is finite (each step of XAt rounds monotonically).
inline void RowsWithin(const Edge& left, const Edge& right, std::int32_t lo, std::int32_t hi,
                       std::int32_t& line, std::int32_t& end) {
    if (!std::isfinite(left.slope) || !std::isfinite(right.slope)) return;
    const double low = lo, lastColumn = double(hi) - 1;
    NarrowMonotonic(line, end, [&](std::int32_t row) { return right.XAt(row) > low; });
    NarrowMonotonic(line, end, [&](std::int32_t row) { return !(left.XAt(row) > lastColumn); });
}

// An edge broadcast, for its x at four rows at once: xTop + (row − yTop)·slope, as Edge::XAt.
// (Kept in registers: the stores of the parts may alias the edge as far as the compiler knows.)
struct EdgeLanes {
    __m256d xTop, yTop, slope;
};

__attribute__((target("avx2"), always_inline)) inline EdgeLanes LanesOf(const Edge& e) {
    return EdgeLanes{_mm256_set1_pd(e.xTop), _mm256_set1_pd(e.yTop), _mm256_set1_pd(e.slope)};
}

__attribute__((target("avx2"), always_inline)) inline __m256d EdgeXs(const EdgeLanes& e,
                                                                     __m256d rows) {
    return _mm256_add_pd(e.xTop, _mm256_mul_pd(_mm256_sub_pd(rows, e.yTop), e.slope));
}

// ceil(x) limited to [lo, hi], NaN giving lo, for four values, as CeilWithin.
__attribute__((target("avx2"), always_inline)) inline __m128i CeilingsWithin(__m256d x, __m256d lo,
                                                                             __m256d hi) {
    const __m256d m = _mm256_min_pd(_mm256_max_pd(x, lo), hi);
    const __m128i t = _mm256_cvttpd_epi32(m);
    const __m256i below = _mm256_castpd_si256(_mm256_cmp_pd(_mm256_cvtepi32_pd(t), m, _CMP_LT_OQ));
    // The low words of the four masks.
    const __m128i below32 = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(below, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
    return _mm_sub_epi32(t, below32);
}

// A gradient broadcast, for Gradient::RowBase at four rows at once.
struct PlaneLanes {
    __m256d value0, dy, y0, dxx0;
};

__attribute__((target("avx2"), always_inline)) inline PlaneLanes LanesOf(const Gradient& g) {
    return PlaneLanes{_mm256_set1_pd(g.value0), _mm256_set1_pd(g.dy), _mm256_set1_pd(g.y0),
                      _mm256_set1_pd(g.dx * g.x0)};
}

__attribute__((target("avx2"), always_inline)) inline __m256d RowBases(const PlaneLanes& g,
                                                                       __m256d rows) {
    return _mm256_sub_pd(_mm256_add_pd(g.value0, _mm256_mul_pd(g.dy, _mm256_sub_pd(rows, g.y0))),
                         g.dxx0);
}

// The parts of rows [rowBegin, rowEnd) (at most kPartRows of them) inside [x0, x1), as
// ForEachRow finds them; returns their count. Rows taken four at a time may leave empty parts
// (first >= end), which the loops skip. Both vector loops take their rows from here.
// Rows are walked in pieces over which the same edges are active; where that is one left and
// one right edge (nearly always) a row's x of both, their ceilings within the columns and the
// three bases are a few vector operations, each lane the scalar expression's own operations
// in its order. The scissor and the tile cut together: ceil(x) limited to both ranges at once
// gives the same non-empty spans as limited to one and then cut to the other.
__attribute__((target("avx2"))) int RowParts(const WordRows& r, std::int32_t rowBegin,
                                             std::int32_t rowEnd, PartTable& out) {
    const Gradient& q = *r.invW;
    const Gradient& u = *r.uOverW;
    const Gradient& v = *r.vOverW;
    // RowBase(row) = value0 + dy·(row − y0) − dx·x0, for q, u and v in lanes 0 to 2.
    const __m256d value0 = _mm256_setr_pd(q.value0, u.value0, v.value0, 0),
                  dy = _mm256_setr_pd(q.dy, u.dy, v.dy, 0),
                  y0 = _mm256_setr_pd(q.y0, u.y0, v.y0, 0),
                  dxx0 = _mm256_setr_pd(q.dx * q.x0, u.dx * u.x0, v.dx * v.x0, 0);
    const __m128d lo = _mm_set1_pd(std::max(r.colBegin, r.x0)),
                  hi = _mm_set1_pd(std::min(r.colEnd, r.x1));
    const __m256d lo4 = _mm256_set1_pd(std::max(r.colBegin, r.x0)),
                  hi4 = _mm256_set1_pd(std::min(r.colEnd, r.x1));
    int n = 0;
    std::int32_t first = 0, end = 0;
    for (std::int32_t line = rowBegin; line < rowEnd;) {
        std::int32_t next = rowEnd;
        int lefts = 0, rights = 0;
        const Edge* left = nullptr;
        const Edge* right = nullptr;
        for (int k = 0; k < r.edgeCount; ++k) {
            const Edge& e = r.edges[k];
            if (line < e.rowBegin) {
                next = std::min(next, e.rowBegin);
                continue;
            }
            if (line >= e.rowEnd) continue;
            next = std::min(next, e.rowEnd);
            if (e.left) {
                ++lefts;
                left = &e;
            } else {
                ++rights;
                right = &e;
            }
        }
        if (lefts == 0 || rights == 0) {
            line = next;  // no span on these rows
            continue;
        }
        if (lefts > 1 || rights > 1) {
            for (; line < next; ++line) {
                if (!RowSpan(r.edges, r.edgeCount, line, r.colBegin, r.colEnd, first, end))
                    continue;
                first = std::max(first, r.x0);
                end = std::min(end, r.x1);
                if (first < end)
                    out.Add(n, line, first, end, q.RowBase(line), u.RowBase(line), v.RowBase(line));
            }
            continue;
        }
        // Rows where the span lies left or right of the columns are found from the edges: past
        // them, the loop walks only rows that may have a span.
        std::int32_t until = next;
        RowsWithin(*left, *right, std::max(r.colBegin, r.x0), std::min(r.colEnd, r.x1), line,
                   until);
        const std::int32_t resume = next;
        next = until;
        // x(row) = xTop + (row − yTop)·slope for the left edge in lane 0, the right in lane 1.
        const __m128d xTop = _mm_setr_pd(left->xTop, right->xTop),
                      yTop = _mm_setr_pd(left->yTop, right->yTop),
                      slope = _mm_setr_pd(left->slope, right->slope);
        // Four rows at a time: each edge's x, ceiling and the bases of four rows in a vector.
        const EdgeLanes leftLanes = LanesOf(*left), rightLanes = LanesOf(*right);
        const PlaneLanes qLanes = LanesOf(q), uLanes = LanesOf(u), vLanes = LanesOf(v);
        for (; line + 4 <= next; line += 4, n += 4) {
            const __m128i lines = _mm_add_epi32(_mm_set1_epi32(line), _mm_setr_epi32(0, 1, 2, 3));
            const __m256d rows = _mm256_cvtepi32_pd(lines);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.line + n), lines);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.first + n),
                             CeilingsWithin(EdgeXs(leftLanes, rows), lo4, hi4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.end + n),
                             CeilingsWithin(EdgeXs(rightLanes, rows), lo4, hi4));
            _mm256_storeu_pd(out.q + n, RowBases(qLanes, rows));
            _mm256_storeu_pd(out.u + n, RowBases(uLanes, rows));
            _mm256_storeu_pd(out.v + n, RowBases(vLanes, rows));
        }
        for (; line < next; ++line) {
            const __m128d rowd = _mm_set1_pd(line);
            const __m128d x = _mm_add_pd(xTop, _mm_mul_pd(_mm_sub_pd(rowd, yTop), slope));
            // ceil(x) limited to [lo, hi], NaN giving lo, as CeilWithin.
            const __m128d m = _mm_min_pd(_mm_max_pd(x, lo), hi);
            const __m128i t = _mm_cvttpd_epi32(m);
            const __m128i below = _mm_shuffle_epi32(
                _mm_castpd_si128(_mm_cmplt_pd(_mm_cvtepi32_pd(t), m)), _MM_SHUFFLE(3, 3, 2, 0));
            const __m128i ceiling = _mm_sub_epi32(t, below);
            first = _mm_cvtsi128_si32(ceiling);
            end = _mm_extract_epi32(ceiling, 1);
            if (first >= end) continue;
            const __m256d base = _mm256_sub_pd(
                _mm256_add_pd(value0, _mm256_mul_pd(dy, _mm256_sub_pd(_mm256_set1_pd(line), y0))),
                dxx0);
            const __m128d qu = _mm256_castpd256_pd128(base);
            out.Add(n, line, first, end, _mm_cvtsd_f64(qu), _mm_cvtsd_f64(_mm_unpackhi_pd(qu, qu)),
                    _mm_cvtsd_f64(_mm256_extractf128_pd(base, 1)));
        }
        line = resume;
    }
    return n;
}

// Four texels by their indices as scalar loads: on the processors measured that run this
// loop (AVX2 without AVX-512), a gather instruction costs more than its loads one by one.
__attribute__((target("avx2"), always_inline)) inline __m128i LoadFour(const int* base,
                                                                       const std::int32_t* at) {
    __m128i v = _mm_cvtsi32_si128(base[std::uint32_t(at[0])]);
    v = _mm_insert_epi32(v, base[std::uint32_t(at[1])], 1);
    v = _mm_insert_epi32(v, base[std::uint32_t(at[2])], 2);
    return _mm_insert_epi32(v, base[std::uint32_t(at[3])], 3);
}

// What the AVX2 loop keeps in registers for one polygon.
struct Avx2Polygon {
    __m256d qdx, udx, vdx, one, texW, texH;
    __m256d lanesLow, lanesHigh;  // 0 to 3 and 4 to 7
    __m256i pitch, orMask, andMask, laneIndex, lastX, lastY;
    const int* base;
    std::uintptr_t twoRowsBelow;  // the texels' address two texture rows down
};

// Lanes whose coordinates lie outside the texture, among those in `wanted`, wrap one by one
// as WrapTexel does.
__attribute__((target("avx2"), always_inline)) inline void WrapOutsideAvx2(
    const Avx2Polygon& c, const __m256d* xv, const __m256d* yv, int wanted, const WordTexture& t,
    __m256i& xs, __m256i& ys) {
    // Inside the texture: neither coordinate has its sign bit, and both truncations lie below
    // the size as unsigned numbers (NaN and values past 2^31 truncate to 0x80000000). Then
    // the truncation is the floor WrapTexel takes. -0.0 goes the careful way, to texel 0 too.
    const int signs = _mm256_movemask_pd(_mm256_or_pd(xv[0], yv[0])) |
                      _mm256_movemask_pd(_mm256_or_pd(xv[1], yv[1])) << 4;
    const __m256i below =
        _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(xs, c.lastX), c.lastX),
                         _mm256_cmpeq_epi32(_mm256_max_epu32(ys, c.lastY), c.lastY));
    const int inside = _mm256_movemask_ps(_mm256_castsi256_ps(below)) & ~signs;
    if ((inside & wanted) != wanted) {
        alignas(32) double su[8], sv[8];
        alignas(32) std::int32_t xw[8], yw[8];
        for (int h = 0; h < 2; ++h) {
            _mm256_store_pd(su + 4 * h, xv[h]);
            _mm256_store_pd(sv + 4 * h, yv[h]);
        }
        WrapLanes(su, sv, unsigned(wanted), t, xw, yw, 8);
        xs = _mm256_load_si256(reinterpret_cast<const __m256i*>(xw));
        ys = _mm256_load_si256(reinterpret_cast<const __m256i*>(yw));
    }
}

// The texels of the eight pixels from column i on; lanes outside `wanted` (bit k: lane k)
// read texel 0. Every lane is computed, so the caller decides which of them it stores; the
// prefetch takes every lane's address as computed, where lanes outside the span continue it.
template <bool kChecked>
__attribute__((target("avx2"), always_inline)) inline __m256i TexelsAvx2(
    const Avx2Polygon& c, __m256d q0, __m256d u0, __m256d v0, std::int32_t i, int wanted,
    __m256i laneMask, const WordTexture& t) {
    __m256d xv[2], yv[2];
    const __m256d column = _mm256_set1_pd(i);  // integers: the sums below are exact
    for (int h = 0; h < 2; ++h) {
        const __m256d col = _mm256_add_pd(column, h ? c.lanesHigh : c.lanesLow);
        const __m256d w = _mm256_div_pd(c.one, _mm256_add_pd(q0, _mm256_mul_pd(c.qdx, col)));
        const __m256d u = _mm256_mul_pd(_mm256_add_pd(u0, _mm256_mul_pd(c.udx, col)), w);
        const __m256d v = _mm256_mul_pd(_mm256_add_pd(v0, _mm256_mul_pd(c.vdx, col)), w);
        xv[h] = _mm256_mul_pd(u, c.texW);
        yv[h] = _mm256_mul_pd(v, c.texH);
    }
    __m256i xs = _mm256_set_m128i(_mm256_cvttpd_epi32(xv[1]), _mm256_cvttpd_epi32(xv[0]));
    __m256i ys = _mm256_set_m128i(_mm256_cvttpd_epi32(yv[1]), _mm256_cvttpd_epi32(yv[0]));
    if constexpr (kChecked) WrapOutsideAvx2(c, xv, yv, wanted, t, xs, ys);
    const __m256i lanes = _mm256_add_epi32(_mm256_mullo_epi32(ys, c.pitch), xs);
    PrefetchTwoRowsBelow(c.twoRowsBelow, _mm256_cvtsi256_si32(lanes),
                         _mm256_extract_epi32(lanes, 7));
    const __m256i index = _mm256_and_si256(lanes, laneMask);
    alignas(32) std::int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const __m256i texel = _mm256_set_m128i(LoadFour(c.base, at + 4), LoadFour(c.base, at));
    return _mm256_and_si256(_mm256_or_si256(texel, c.orMask), c.andMask);
}

// The same for the four pixels from column i on, as a group's first half: lanes outside
// `wanted` (bit k: lane k) read texel 0.
template <bool kChecked>
__attribute__((target("avx2"), always_inline)) inline __m128i FourTexelsAvx2(
    const Avx2Polygon& c, __m256d q0, __m256d u0, __m256d v0, std::int32_t i, int wanted,
    __m128i laneMask, const WordTexture& t) {
    const __m256d col = _mm256_add_pd(_mm256_set1_pd(i), c.lanesLow);
    const __m256d w = _mm256_div_pd(c.one, _mm256_add_pd(q0, _mm256_mul_pd(c.qdx, col)));
    const __m256d u = _mm256_mul_pd(_mm256_add_pd(u0, _mm256_mul_pd(c.udx, col)), w);
    const __m256d v = _mm256_mul_pd(_mm256_add_pd(v0, _mm256_mul_pd(c.vdx, col)), w);
    const __m256d xv = _mm256_mul_pd(u, c.texW), yv = _mm256_mul_pd(v, c.texH);
    __m128i xs = _mm256_cvttpd_epi32(xv), ys = _mm256_cvttpd_epi32(yv);
    if constexpr (kChecked) {
        const int signs = _mm256_movemask_pd(_mm256_or_pd(xv, yv));
        const __m128i lastX = _mm256_castsi256_si128(c.lastX),
                      lastY = _mm256_castsi256_si128(c.lastY);
        const __m128i below = _mm_and_si128(_mm_cmpeq_epi32(_mm_max_epu32(xs, lastX), lastX),
                                            _mm_cmpeq_epi32(_mm_max_epu32(ys, lastY), lastY));
        const int inside = _mm_movemask_ps(_mm_castsi128_ps(below)) & ~signs;
        if ((inside & wanted) != wanted) {
            alignas(32) double su[4], sv[4];
            alignas(16) std::int32_t xw[4], yw[4];
            _mm256_store_pd(su, xv);
            _mm256_store_pd(sv, yv);
            WrapLanes(su, sv, unsigned(wanted), t, xw, yw, 4);
            xs = _mm_load_si128(reinterpret_cast<const __m128i*>(xw));
            ys = _mm_load_si128(reinterpret_cast<const __m128i*>(yw));
        }
    }
    const __m128i lanes = _mm_add_epi32(_mm_mullo_epi32(ys, _mm256_castsi256_si128(c.pitch)), xs);
    PrefetchTwoRowsBelow(c.twoRowsBelow, _mm_cvtsi128_si32(lanes), _mm_extract_epi32(lanes, 3));
    const __m128i index = _mm_and_si128(lanes, laneMask);
    alignas(16) std::int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    const __m128i texel = LoadFour(c.base, at);
    return _mm_and_si128(_mm_or_si128(texel, _mm256_castsi256_si128(c.orMask)),
                         _mm256_castsi256_si128(c.andMask));
}

// Eight pixels a step as two groups of four doubles. A span of eight or more pixels is
// covered by whole groups and, for what is left, one more group of four or of eight drawn
// back to end at the span's end (its pixels come out the same twice); a shorter one by one
// group of four or eight that stays inside the tile, whose pixels outside the span are
// written back as they were (they are this thread's alone). Groups of four halve the work
// of the many spans a little longer than a multiple of eight, and of the shortest ones.
// Masked stores are avoided: they are slow on some processors.
template <bool kChecked>
__attribute__((target("avx2"))) void WordRowsAvx2Body(const WordRows& r, const WordTexture& t) {
    Avx2Polygon c;
    c.qdx = _mm256_set1_pd(r.invW->dx);
    c.udx = _mm256_set1_pd(r.uOverW->dx);
    c.vdx = _mm256_set1_pd(r.vOverW->dx);
    c.one = _mm256_set1_pd(1.0);
    c.texW = _mm256_set1_pd(t.width);
    c.texH = _mm256_set1_pd(t.height);
    c.lanesLow = _mm256_setr_pd(0, 1, 2, 3);
    c.lanesHigh = _mm256_setr_pd(4, 5, 6, 7);
    c.lastX = _mm256_set1_epi32(t.width - 1);
    c.lastY = _mm256_set1_epi32(t.height - 1);
    c.pitch = _mm256_set1_epi32(t.pitchWords);
    c.orMask = _mm256_set1_epi32(static_cast<int>(t.orMask));
    c.andMask = _mm256_set1_epi32(static_cast<int>(t.andMask));
    c.laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    c.base = reinterpret_cast<const int*>(t.texels);
    c.twoRowsBelow = reinterpret_cast<std::uintptr_t>(t.texels) +
                     std::uint32_t(t.pitchWords) * std::uintptr_t{8};
    const __m256i all = _mm256_set1_epi32(-1);
    PartTable parts;
    for (std::int32_t from = r.rowBegin; from < r.rowEnd; from += kPartRows) {
        const int count = RowParts(r, from, std::min(from + kPartRows, r.rowEnd), parts);
        for (int k = 0; k < count; ++k) {
            const std::int32_t first = parts.first[k], end = parts.end[k];
            if (first >= end) continue;
            auto* row = reinterpret_cast<std::uint32_t*>(r.target + r.pitch * parts.line[k]);
            const __m256d q0 = _mm256_set1_pd(parts.q[k]), u0 = _mm256_set1_pd(parts.u[k]),
                          v0 = _mm256_set1_pd(parts.v[k]);
            const std::int32_t n = end - first;
            if (n >= 8) {
                std::int32_t i = first;
                for (; i <= end - 8; i += 8) {
                    const __m256i texel = TexelsAvx2<kChecked>(c, q0, u0, v0, i, 0xFF, all, t);
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), texel);
                }
                if (i == end) continue;
                // The rest drawn back to end at the span's end: four pixels when that is
                // enough, else eight.
                if (end - i <= 4) {
                    const __m128i texel = FourTexelsAvx2<kChecked>(c, q0, u0, v0, end - 4, 0xF,
                                                                   _mm256_castsi256_si128(all), t);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + end - 4), texel);
                } else {
                    const __m256i texel =
                        TexelsAvx2<kChecked>(c, q0, u0, v0, end - 8, 0xFF, all, t);
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + end - 8), texel);
                }
                continue;
            }
            if (n <= 4) {
                // Four columns from g that lie inside the tile and hold the span.
                const std::int32_t g = first + 4 <= r.x1 ? first : end - 4;
                if (g >= r.x0) {
                    const int wanted = ((1 << n) - 1) << (first - g);
                    const __m128i lane = _mm256_castsi256_si128(c.laneIndex);
                    const __m128i laneMask =
                        _mm_and_si128(_mm_cmpgt_epi32(_mm_set1_epi32(end - g), lane),
                                      _mm_cmpgt_epi32(lane, _mm_set1_epi32(first - g - 1)));
                    const __m128i texel =
                        FourTexelsAvx2<kChecked>(c, q0, u0, v0, g, wanted, laneMask, t);
                    auto* out = reinterpret_cast<__m128i*>(row + g);
                    _mm_storeu_si128(out, _mm_blendv_epi8(_mm_loadu_si128(out), texel, laneMask));
                    continue;
                }
            }
            // Eight columns from g that lie inside the tile and hold the span.
            std::int32_t g = first + 8 <= r.x1 ? first : end - 8;
            if (g < r.x0) {
                // A tile narrower than eight pixels, at the window's right edge.
                WordRowsPortableSpan(row, first, end,
                                     RowAttributes{parts.q[k], parts.u[k], parts.v[k], r.invW->dx,
                                                   r.uOverW->dx, r.vOverW->dx},
                                     t);
                continue;
            }
            const int wanted = ((1 << n) - 1) << (first - g);
            const __m256i laneMask =
                _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(end - g), c.laneIndex),
                                 _mm256_cmpgt_epi32(c.laneIndex, _mm256_set1_epi32(first - g - 1)));
            const __m256i texel = TexelsAvx2<kChecked>(c, q0, u0, v0, g, wanted, laneMask, t);
            auto* out = reinterpret_cast<__m256i*>(row + g);
            _mm256_storeu_si256(out, _mm256_blendv_epi8(_mm256_loadu_si256(out), texel, laneMask));
        }
    }
}

// Polygons whose coordinates are shown to stay inside the texture take the loop without the
// per-group test and its wrapping lanes: fewer instructions, and registers to spare.
__attribute__((target("avx2"))) void WordRowsAvx2(const WordRows& r, const WordTexture& t) {
    if (CoordinatesStayInside(r, t))
        WordRowsAvx2Body<false>(r, t);
    else
        WordRowsAvx2Body<true>(r, t);
}

// Sixteen pixels a step as two groups of eight doubles. (GCC 12 takes the intrinsics'
// deliberately undefined start values for uninitialized reads.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f"))) void WordRowsAvx512(const WordRows& r, const WordTexture& t) {
    const __m512d qdx = _mm512_set1_pd(r.invW->dx), udx = _mm512_set1_pd(r.uOverW->dx),
                  vdx = _mm512_set1_pd(r.vOverW->dx);
    const __m512d one = _mm512_set1_pd(1.0), zero = _mm512_setzero_pd();
    const __m512d texW = _mm512_set1_pd(t.width), texH = _mm512_set1_pd(t.height);
    const __m512i pitch = _mm512_set1_epi32(t.pitchWords);
    const __m512i orMask = _mm512_set1_epi32(static_cast<int>(t.orMask));
    const __m512i andMask = _mm512_set1_epi32(static_cast<int>(t.andMask));
    const __m256i octet = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    PartTable parts;
    for (std::int32_t from = r.rowBegin; from < r.rowEnd; from += kPartRows) {
        const int count = RowParts(r, from, std::min(from + kPartRows, r.rowEnd), parts);
        for (int k = 0; k < count; ++k) {
            const std::int32_t first = parts.first[k], end = parts.end[k];
            auto* row = reinterpret_cast<std::uint32_t*>(r.target + r.pitch * parts.line[k]);
            const __m512d q0 = _mm512_set1_pd(parts.q[k]), u0 = _mm512_set1_pd(parts.u[k]),
                          v0 = _mm512_set1_pd(parts.v[k]);
            for (std::int32_t i = first; i < end; i += 16) {
                const int active = std::min(16, end - i);
                // Eight or fewer pixels: the first half alone.
                const int halves = active > 8 ? 2 : 1;
                alignas(64) double su[16], sv[16];
                __m256i xo[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()},
                        yo[2] = {xo[0], xo[0]};
                unsigned inside = 0;
                for (int h = 0; h < halves; ++h) {
                    const __m512d col =
                        _mm512_cvtepi32_pd(_mm256_add_epi32(_mm256_set1_epi32(i + 8 * h), octet));
                    const __m512d w =
                        _mm512_div_pd(one, _mm512_add_pd(q0, _mm512_mul_pd(qdx, col)));
                    const __m512d u = _mm512_mul_pd(_mm512_add_pd(u0, _mm512_mul_pd(udx, col)), w);
                    const __m512d v = _mm512_mul_pd(_mm512_add_pd(v0, _mm512_mul_pd(vdx, col)), w);
                    const __m512d x = _mm512_mul_pd(u, texW), y = _mm512_mul_pd(v, texH);
                    const __mmask8 in =
                        static_cast<__mmask8>(_mm512_cmp_pd_mask(x, zero, _CMP_GE_OQ) &
                                              _mm512_cmp_pd_mask(x, texW, _CMP_LT_OQ) &
                                              _mm512_cmp_pd_mask(y, zero, _CMP_GE_OQ) &
                                              _mm512_cmp_pd_mask(y, texH, _CMP_LT_OQ));
                    inside |= unsigned{in} << (8 * h);
                    xo[h] = _mm512_cvttpd_epi32(x);
                    yo[h] = _mm512_cvttpd_epi32(y);
                    _mm512_store_pd(su + 8 * h, x);
                    _mm512_store_pd(sv + 8 * h, y);
                }
                __m512i xs = _mm512_inserti64x4(_mm512_castsi256_si512(xo[0]), xo[1], 1);
                __m512i ys = _mm512_inserti64x4(_mm512_castsi256_si512(yo[0]), yo[1], 1);
                const unsigned wanted = (1u << active) - 1;
                if ((inside & wanted) != wanted) {
                    alignas(64) std::int32_t xw[16], yw[16];
                    WrapLanes(su, sv, wanted, t, xw, yw, 16);
                    xs = _mm512_load_si512(xw);
                    ys = _mm512_load_si512(yw);
                }
                const auto mask = static_cast<__mmask16>(wanted);
                const __m512i index = _mm512_add_epi32(_mm512_mullo_epi32(ys, pitch), xs);
                if (i == first)
                    PrefetchNextTexelRow(reinterpret_cast<const int*>(t.texels),
                                         _mm_cvtsi128_si32(_mm512_castsi512_si128(index)),
                                         t.pitchWords);
                __m512i texel =
                    _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), mask, index, t.texels, 4);
                texel = _mm512_and_si512(_mm512_or_si512(texel, orMask), andMask);
                _mm512_mask_storeu_epi32(row + i, mask, texel);
            }
        }
    }
}
#pragma GCC diagnostic pop
#endif

}  // namespace

bool Supports(InstructionSet set) {
    switch (set) {
        case InstructionSet::Portable:
            return true;
#ifdef ORVO_X86_SPANS
        case InstructionSet::Avx2:
            return __builtin_cpu_supports("avx2");
        case InstructionSet::Avx512:
            return __builtin_cpu_supports("avx512f");
#endif
        default:
            return false;
    }
}

// AVX2 before AVX-512: the AVX2 loop is the one tuned and measured to be the faster (scalar
// texel loads, groups of four for short tails, prefetch per group); the sixteen-pixel loop is
// taken when ORVO_RENDER_ISA asks for it, for measuring on processors that have it.
InstructionSet DefaultInstructionSet() {
    if (const char* wanted = std::getenv("ORVO_RENDER_ISA")) {
        for (const InstructionSet set :
             {InstructionSet::Portable, InstructionSet::Avx2, InstructionSet::Avx512})
            if (std::strcmp(wanted, InstructionSetName(set)) == 0 && Supports(set)) return set;
    }
    if (Supports(InstructionSet::Avx2)) return InstructionSet::Avx2;
    return InstructionSet::Portable;
}

const char* InstructionSetName(InstructionSet set) {
    switch (set) {
        case InstructionSet::Avx2:
            return "avx2";
        case InstructionSet::Avx512:
            return "avx512";
        default:
            return "portable";
    }
}

WordRowsFn WordRowsLoop(InstructionSet set) {
    switch (set) {
#ifdef ORVO_X86_SPANS
        case InstructionSet::Avx2:
            return WordRowsAvx2;
        case InstructionSet::Avx512:
            return WordRowsAvx512;
#endif
        default:
            return WordRowsPortable;
    }
}

}  // namespace dx7::d3d
