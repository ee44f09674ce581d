#pragma once
// Raster stage: walks the rows and spans of a set-up polygon and writes its pixels into the
// render target in the target's format. No depth test, no blending.
#include <cstdint>

#include "dx7/d3d/setup.h"
#include "dx7/d3d/texel.h"
#include "dx7/ddraw/pixel_view.h"

namespace dx7::d3d {

struct Shading {
    std::uint32_t colour = 0xFFFFFFFFu;   // the vertex colour, 0xAARRGGBB
    const TextureView* texture = nullptr;  // nullptr: the colour alone
};

// Draws the whole polygon, row after row, on the calling thread: the straightforward way, used
// where a draw reads its own target and as the measure for the tiled device.
// target must contain the setup's scissor.
void RasterizePolygon(const PolygonSetup& setup, const PixelView& target, const Shading& shading);

}  // namespace dx7::d3d
