// Stretched copies between device contexts, and single pixels.
#include <algorithm>
#include <vector>

#include "gdi/objects.h"

using gdi::detail::Resolve;
using gdi::detail::Surface;

namespace {

// The destination steps of one axis that land inside [clipLo, clipHi), with the source
// coordinate each one samples (-1 where that lies outside [0, srcSize)). Destination step i
// is at d + i * sign(dn) and samples source step floor((i + 1/2) * |sn| / |dn|), which is at
// s + j * sign(sn).
struct Axis {
    std::int64_t first = 0;  // destination coordinate of entry 0, in pixel coordinates
    std::int64_t step = 1;   // +1 or -1
    std::vector<std::int32_t> source;
};

Axis Map(std::int64_t d, std::int32_t dn, std::int64_t s, std::int32_t sn, std::int64_t clipLo,
         std::int64_t clipHi, std::int64_t srcSize) {
    Axis a;
    const std::int64_t n = dn < 0 ? -std::int64_t{dn} : dn;
    const std::int64_t m = sn < 0 ? -std::int64_t{sn} : sn;
    const std::int64_t dstep = dn < 0 ? -1 : 1;
    const std::int64_t sstep = sn < 0 ? -1 : 1;
    // Range of i with d + i * dstep inside [clipLo, clipHi).
    std::int64_t lo = 0, hi = n;  // [lo, hi)
    if (dstep > 0) {
        lo = std::max(lo, clipLo - d);
        hi = std::min(hi, clipHi - d);
    } else {
        lo = std::max(lo, d - clipHi + 1);
        hi = std::min(hi, d - clipLo + 1);
    }
    if (hi <= lo) return a;
    a.first = d + lo * dstep;
    a.step = dstep;
    a.source.reserve(static_cast<std::size_t>(hi - lo));
    // j = floor((2i + 1)·m / 2n), stepped as a quotient and remainder: one division per axis,
    // not one per pixel. (2i + 1)·m < 2^32 · 2^31 fits in 64 bits.
    const std::int64_t den = 2 * n, stepQuotient = 2 * m / den, stepRemainder = 2 * m % den;
    std::int64_t j = (2 * lo + 1) * m / den, remainder = (2 * lo + 1) * m % den;
    for (std::int64_t i = lo; i < hi; ++i) {
        const std::int64_t src = s + j * sstep;
        a.source.push_back(src >= 0 && src < srcSize ? static_cast<std::int32_t>(src) : -1);
        j += stepQuotient;
        remainder += stepRemainder;
        if (remainder >= den) {
            remainder -= den;
            ++j;
        }
    }
    return a;
}

}  // namespace

BOOL StretchBlt(HDC dst, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, HDC src,
                std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh, DWORD rop) {
    if (rop != SRCCOPY) return 0;
    std::optional<Surface> to = Resolve(dst, /*forWriting=*/true);
    std::optional<Surface> from = Resolve(src);
    if (!to || !from) return 0;
    if (w == 0 || h == 0) return 1;
    if (sw == 0 || sh == 0) return 0;

    const gdi::detail::PixelRows& source = from->pixels;
    const Axis cols = Map(std::int64_t{x} + to->origin.x, w, std::int64_t{sx} + from->origin.x, sw,
                          to->clip.Left, to->clip.Right, source.width);
    const Axis rows = Map(std::int64_t{y} + to->origin.y, h, std::int64_t{sy} + from->origin.y, sh,
                          to->clip.Top, to->clip.Bottom, source.height);
    if (cols.source.empty() || rows.source.empty()) return 1;

    // A copy within one store reads the pixels as they were before the copy.
    gdi::detail::PixelRows read = source;
    std::vector<std::uint32_t> snapshot;
    if (from->pixels.data == to->pixels.data) {
        snapshot.resize(std::size_t(source.width) * std::size_t(source.height));
        for (std::int32_t r = 0; r < source.height; ++r)
            std::copy_n(source.Row(r), source.width, snapshot.begin() + std::ptrdiff_t(r) * source.width);
        read = gdi::detail::PixelRows{snapshot.data(), source.width, source.height, source.width};
    }

    const gdi::detail::PixelRows& target = to->pixels;
    std::int64_t left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
    // Columns that map one to one onto a run of source columns (an unstretched copy): each
    // row is a straight copy.
    const std::size_t count = cols.source.size();
    bool straight = cols.step == 1 && cols.source.front() >= 0;
    for (std::size_t c = 1; straight && c < count; ++c)
        straight = cols.source[c] == cols.source[0] + std::int32_t(c);
    for (std::size_t r = 0; r < rows.source.size(); ++r) {
        const std::int32_t sy0 = rows.source[r];
        if (sy0 < 0) continue;
        const auto ty = static_cast<std::int32_t>(rows.first + std::int64_t(r) * rows.step);
        const std::uint32_t* srow = read.Row(sy0);
        std::uint32_t* trow = target.Row(ty);
        if (straight) {
            const std::uint32_t* in = srow + cols.source[0];
            std::uint32_t* into = trow + cols.first;
            for (std::size_t c = 0; c < count; ++c) into[c] = in[c] & 0x00FFFFFF;
            left = cols.first;
            right = cols.first + std::int64_t(count);
            top = std::min<std::int64_t>(top, ty);
            bottom = std::max<std::int64_t>(bottom, ty + 1);
            continue;
        }
        bool any = false;
        for (std::size_t c = 0; c < cols.source.size(); ++c) {
            const std::int32_t sx0 = cols.source[c];
            if (sx0 < 0) continue;
            const std::int64_t tx = cols.first + std::int64_t(c) * cols.step;
            trow[tx] = srow[sx0] & 0x00FFFFFF;
            left = std::min(left, tx);
            right = std::max(right, tx + 1);
            any = true;
        }
        if (any) {
            top = std::min<std::int64_t>(top, ty);
            bottom = std::max<std::int64_t>(bottom, ty + 1);
        }
    }
    if (left < right && top < bottom && to->notify)
        to->notify(RECT{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                        static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)});
    return 1;
}

BOOL BitBlt(HDC dst, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, HDC src,
            std::int32_t sx, std::int32_t sy, DWORD rop) {
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

namespace {

// 0x00RRGGBB pixels and 0x00BBGGRR colours hold the same bytes in the other order.
std::uint32_t Swap(std::uint32_t v) {
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

std::optional<std::pair<Surface, std::size_t>> PixelAt(HDC hdc, std::int32_t x, std::int32_t y,
                                                       bool forWriting) {
    std::optional<Surface> s = Resolve(hdc, forWriting);
    if (!s) return std::nullopt;
    const std::int64_t px = std::int64_t{x} + s->origin.x;
    const std::int64_t py = std::int64_t{y} + s->origin.y;
    if (px < s->clip.Left || px >= s->clip.Right || py < s->clip.Top || py >= s->clip.Bottom)
        return std::nullopt;
    const std::size_t index = std::size_t(py) * std::size_t(s->pixels.pitch) + std::size_t(px);
    return std::pair{std::move(*s), index};
}

}  // namespace

COLORREF GetPixel(HDC hdc, std::int32_t x, std::int32_t y) {
    auto at = PixelAt(hdc, x, y, false);
    if (!at) return CLR_INVALID;
    return Swap(at->first.pixels.data[at->second]);
}

COLORREF SetPixel(HDC hdc, std::int32_t x, std::int32_t y, COLORREF color) {
    auto at = PixelAt(hdc, x, y, true);
    if (!at || (color & 0xFF000000)) return CLR_INVALID;
    auto& [surface, index] = *at;
    surface.pixels.data[index] = Swap(color);
    if (surface.notify) {
        const auto px = static_cast<std::int32_t>(index % std::size_t(surface.pixels.pitch));
        const auto py = static_cast<std::int32_t>(index / std::size_t(surface.pixels.pitch));
        surface.notify(RECT{px, py, px + 1, py + 1});
    }
    return color;
}
