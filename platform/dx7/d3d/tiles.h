#pragma once
// Tiled rasterization: polygons recorded after set-up, sorted into 128 x 128 pixel tiles of the
// target and drawn tile by tile on several threads. Each tile draws its polygons in recording
// order and only its own pixels, so every pixel has one writer and ends as if the polygons had
// been drawn one after another; spans come from the same edges and the same per-pixel
// arithmetic as RasterizePolygon, so the pixels are the same too.
#include <cstdint>
#include <vector>

#include "dx7/d3d/raster.h"
#include "dx7/d3d/setup.h"
#include "dx7/d3d/spans.h"
#include "dx7/ddraw/pixel_view.h"

namespace dx7::d3d {

class TileRaster {
public:
    static constexpr std::int32_t kTileSize = 128;

    // The shading of the polygons added after it; the texture's pixels must stay unchanged
    // until Draw.
    void SetShading(const Shading& shading);
    void AddPolygon(const PolygonSetup& setup);
    std::size_t PolygonCount() const { return polygons_.size(); }

    // Draws every recorded polygon into target (which contains their scissors) and forgets them.
    void Draw(const PixelView& target, int threads, InstructionSet set);
    void Clear();

private:
    struct Material {
        std::uint32_t colour = 0;
        bool textured = false;
        TextureView texture;
        bool words = false;  // 32-bit texture into a 32-bit target, unmodulated
        WordTexture wordTexture;
    };
    struct Polygon {
        Gradient invW, uOverW, vOverW;
        std::int32_t rowBegin = 0, rowEnd = 0, colBegin = 0, colEnd = 0;
        std::int32_t colMin = 0, colMax = 0;  // no span reaches outside [colMin, colMax)
        std::uint32_t firstEdge = 0, material = 0;
        std::int32_t edgeCount = 0;
    };
    class Job;

    std::vector<Material> materials_;
    std::vector<Polygon> polygons_;
    std::vector<Edge> edges_;
    std::vector<std::uint32_t> binStart_, binned_, scratch_;
};

}  // namespace dx7::d3d
