#include "dx7/d3d/raster.h"

#include "dx7/d3d/spans.h"

namespace dx7::d3d {

void RasterizePolygon(const PolygonSetup& s, const PixelView& target, const Shading& shading) {
    VisitFormat(target.format, [&](auto D) {
        constexpr PixelFormat dst = decltype(D)::value;
        const TextureView* tex = shading.texture;
        const bool textured = tex && tex->width > 0 && tex->height > 0;
        auto draw = [&](auto span) {
            std::int32_t first = 0, end = 0;
            for (std::int32_t row = s.rowBegin; row < s.rowEnd; ++row)
                if (RowSpan(s.edges.data(), s.edgeCount, row, s.colBegin, s.colEnd, first, end))
                    span(target.Row(row), row, first, end);
        };
        if (!textured) {
            draw([&](std::uint8_t* p, std::int32_t, std::int32_t first, std::int32_t end) {
                FillSpan<dst>(p, first, end, shading.colour);
            });
            return;
        }
        VisitFormat(tex->format, [&](auto T) {
            constexpr PixelFormat src = decltype(T)::value;
            auto textureRows = [&](auto modulate) {
                draw([&](std::uint8_t* p, std::int32_t row, std::int32_t first, std::int32_t end) {
                    TextureSpan<src, dst, decltype(modulate)::value>(
                        p, first, end, AttributesOfRow(s.invW, s.uOverW, s.vOverW, row), *tex,
                        shading.colour);
                });
            };
            if (shading.colour == 0xFFFFFFFFu)
                textureRows(std::false_type{});
            else
                textureRows(std::true_type{});
        });
    });
}

}  // namespace dx7::d3d
