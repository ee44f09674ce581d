#include "dx7/d3d/raster.h"

#include <algorithm>
#include <limits>

namespace dx7::d3d {

namespace {

// Calls span(row, first, end) for every row of the polygon that covers pixels.
template <class SpanFn>
void ForEachSpan(const PolygonSetup& s, SpanFn&& span) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (std::int32_t row = s.rowBegin; row < s.rowEnd; ++row) {
        double xl = -inf, xr = inf;
        bool hasLeft = false, hasRight = false;
        for (int k = 0; k < s.edgeCount; ++k) {
            const Edge& e = s.edges[k];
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
        if (!hasLeft || !hasRight) continue;
        const std::int32_t first = CeilWithin(xl, s.colBegin, s.colEnd);
        const std::int32_t end = CeilWithin(xr, s.colBegin, s.colEnd);
        if (first < end) span(row, first, end);
    }
}

template <PixelFormat Dst>
void FillPolygon(const PolygonSetup& s, const PixelView& target, std::uint32_t colour) {
    const std::uint32_t raw = Codec<Dst>::Encode(colour);
    constexpr int bpp = BytesPerPixel(Dst);
    ForEachSpan(s, [&](std::int32_t row, std::int32_t first, std::int32_t end) {
        std::uint8_t* p = target.Row(row) + std::int64_t{first} * bpp;
        for (std::int32_t i = first; i < end; ++i, p += bpp) StoreRaw<Dst>(p, raw);
    });
}

template <PixelFormat Tex, PixelFormat Dst, bool kModulate>
void TexturePolygon(const PolygonSetup& s, const PixelView& target, const TextureView& tex,
                    std::uint32_t colour) {
    constexpr int bpp = BytesPerPixel(Dst);
    const double texW = tex.width, texH = tex.height;
    ForEachSpan(s, [&](std::int32_t row, std::int32_t first, std::int32_t end) {
        // Each pixel's attributes come from its own (column, row), never from a running sum,
        // so a pixel's value does not depend on where its span starts.
        const double qRow = s.invW.RowBase(row), uRow = s.uOverW.RowBase(row),
                     vRow = s.vOverW.RowBase(row);
        const double qdx = s.invW.dx, udx = s.uOverW.dx, vdx = s.vOverW.dx;
        std::uint8_t* p = target.Row(row) + std::int64_t{first} * bpp;
        for (std::int32_t i = first; i < end; ++i, p += bpp) {
            const double w = 1.0 / (qRow + qdx * i);
            const double u = (uRow + udx * i) * w, v = (vRow + vdx * i) * w;
            std::uint32_t texel = FetchTexel<Tex>(tex, WrapTexel(u * texW, tex.width),
                                                  WrapTexel(v * texH, tex.height));
            if constexpr (kModulate) texel = Modulate(texel, colour);
            StoreArgb<Dst>(p, texel);
        }
    });
}

}  // namespace

void RasterizePolygon(const PolygonSetup& setup, const PixelView& target, const Shading& shading) {
    VisitFormat(target.format, [&](auto D) {
        constexpr PixelFormat dst = decltype(D)::value;
        const TextureView* tex = shading.texture;
        if (!tex || tex->width <= 0 || tex->height <= 0) {
            FillPolygon<dst>(setup, target, shading.colour);
            return;
        }
        VisitFormat(tex->format, [&](auto T) {
            constexpr PixelFormat src = decltype(T)::value;
            if (shading.colour == 0xFFFFFFFFu)
                TexturePolygon<src, dst, false>(setup, target, *tex, shading.colour);
            else
                TexturePolygon<src, dst, true>(setup, target, *tex, shading.colour);
        });
    });
}

}  // namespace dx7::d3d
