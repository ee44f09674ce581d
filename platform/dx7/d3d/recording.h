#pragma once
// Draws recorded for the tiled rasterization before they are clipped and set up: their
// vertices in clip space and the state that set-up and shading need. Clipping and set-up
// cost about as much as the rest of a draw; they wait for the rasterization and run on the
// render workers, triangle by triangle, and the polygons reach the tiles in the order of
// their triangles, as if each draw had set them up itself.
#include <cstdint>
#include <vector>

#include "dx7/d3d/raster.h"
#include "dx7/d3d/setup.h"
#include "dx7/d3d/tiles.h"
#include "dx7/d3d/transform.h"

namespace dx7::d3d {

class DrawRecording {
public:
    // The triangles of a list, strip or fan of `count` vertices; the texture's pixels must
    // stay unchanged until SetUp.
    void Add(std::int32_t primitiveType, const ClipVertex* vertices, std::int32_t count,
             const ViewportMap& map, CullMode cull, const Shading& shading);
    std::size_t TriangleCount() const { return triangles_.size(); }
    bool Empty() const { return draws_.empty(); }

    // Clips and sets up every recorded triangle on up to `threads` threads, adds the
    // polygons to raster with their draws' shading, in recording order, and forgets the draws.
    void SetUp(TileRaster& raster, int threads);
    void Clear();

private:
    struct Draw {
        ViewportMap map;
        CullMode cull = CullMode::None;
        std::uint32_t colour = 0;
        bool textured = false;
        TextureView texture;
    };
    struct Triangle {
        std::uint32_t a = 0, b = 0, c = 0, draw = 0;
    };
    class Job;

    std::vector<ClipVertex> vertices_;
    std::vector<Draw> draws_;
    std::vector<Triangle> triangles_;
    // One batch of triangles at a time, so that a large recording needs no more room.
    std::vector<PolygonSetup> setups_;
    std::vector<std::uint8_t> kept_;
};

}  // namespace dx7::d3d
