/*
 * Draws one polygon by handing DrawSpans a walk over its rows, so the formats are chosen once per
 * polygon.
 */
#include "dx7/d3d/raster.h"

namespace dx7::d3d {

void RasterizePolygon(const PolygonSetup& s, const PixelView& target, const Shading& shading) {
    const TextureView* tex = shading.texture;
    // DrawSpans needs a texture with texels; an empty one falls back to the plain colour.
    const bool textured = tex && tex->width > 0 && tex->height > 0;
    DrawSpans(
        target, shading.colour, textured ? tex : nullptr, s.invW, s.uOverW, s.vOverW,
        [&](auto&& span) {
            std::int32_t first = 0, end = 0;
            for (std::int32_t row = s.rowBegin; row < s.rowEnd; ++row)
                if (RowSpan(s.edges.data(), s.edgeCount, row, s.colBegin, s.colEnd, first, end))
                    span(row, first, end);
        });
}

}  // namespace dx7::d3d
