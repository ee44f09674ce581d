#pragma once
// Raster stage: walks the rows and spans of a set-up polygon and writes its pixels into the
// render target in the target's format. No depth test, no blending.
#include <cstdint>

#include <type_traits>

#include "dx7/d3d/setup.h"
#include "dx7/d3d/spans.h"
#include "dx7/d3d/texel.h"
#include "dx7/ddraw/pixel_view.h"

namespace dx7::d3d {

struct Shading {
    std::uint32_t colour = 0xFFFFFFFFu;    // the vertex colour, 0xAARRGGBB
    const TextureView* texture = nullptr;  // nullptr: the colour alone
};

// The one dispatch over the target's format, the texture's format and modulation: calls
// rows(span), where span(row, first, end) draws columns [first, end) of `row` with the
// plane equations given: filled with the colour where texture is nullptr, else textured and
// modulated by the colour unless it is white. texture, when given, has texels.
template <class RowsFn>
void DrawSpans(const PixelView& target, std::uint32_t colour, const TextureView* texture,
               const Gradient& invW, const Gradient& uOverW, const Gradient& vOverW,
               RowsFn&& rows) {
    VisitFormat(target.format, [&](auto D) {
        constexpr PixelFormat dst = decltype(D)::value;
        if (!texture) {
            rows([&](std::int32_t row, std::int32_t first, std::int32_t end) {
                FillSpan<dst>(target.Row(row), first, end, colour);
            });
            return;
        }
        VisitFormat(texture->format, [&](auto T) {
            constexpr PixelFormat src = decltype(T)::value;
            auto textured = [&](auto modulate) {
                rows([&](std::int32_t row, std::int32_t first, std::int32_t end) {
                    TextureSpan<src, dst, decltype(modulate)::value>(
                        target.Row(row), first, end, AttributesOfRow(invW, uOverW, vOverW, row),
                        *texture, colour);
                });
            };
            if (colour == 0xFFFFFFFFu)
                textured(std::false_type{});
            else
                textured(std::true_type{});
        });
    });
}

// Draws the whole polygon, row after row, on the calling thread: the straightforward way, used
// where a draw reads its own target and as the measure for the tiled device.
// target must contain the setup's scissor.
void RasterizePolygon(const PolygonSetup& setup, const PixelView& target, const Shading& shading);

}  // namespace dx7::d3d
