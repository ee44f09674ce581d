#pragma once
// Draws recorded for the tiled rasterization before they are transformed, clipped and set
// up: their vertices as given and the state that those stages and shading need, shared by
// consecutive draws that agree on it. The stages wait for the rasterization and run on the
// render workers, triangle by triangle, and the polygons reach the tiles in the order of
// their triangles, as if each draw had set them up itself. The calling thread only copies:
// what it writes, the workers read from its cache, so it writes little.
#include <cstdint>
#include <vector>

#include "dx7/d3d/raster.h"
#include "dx7/d3d/setup.h"
#include "dx7/d3d/tiles.h"
#include "dx7/d3d/transform.h"
#include "dx7/ddraw/pixel_view.h"
#include "dx7/types.h"

namespace dx7::d3d {

class DrawRecording {
public:
    // The triangles of a list, strip or fan of `count` vertices; the texture's pixels must
    // stay unchanged until Draw. textureStamp tells the texture's contents apart from any
    // it had before (the surface's content stamp).
    void Add(std::int32_t primitiveType, const D3DVERTEX* vertices, std::int32_t count,
             const Matrix4& transform, const ViewportMap& map, CullMode cull,
             const Shading& shading, std::uint64_t textureStamp);
    std::size_t TriangleCount() const { return triangles_.size(); }
    bool Empty() const { return states_.empty(); }

    // Transforms, clips, sets up and draws every recorded triangle into target on up to
    // `threads` threads, with its draw's shading, in recording order, and forgets the draws,
    // keeping them as the last ones drawn. The set-up and the tiles are one job: its threads
    // take set-up pieces while there are any, wait until every one has ended, and then draw
    // tiles.
    void Draw(TileRaster& raster, const PixelView& target, int threads, InstructionSet set);
    // Whether the recorded draws are those drawn last, to the bit: the same vertices,
    // states, transforms and textures with the same contents.
    bool RepeatsLast() const;
    // Forgets the recorded draws (the last ones drawn stay).
    void Clear();

private:
    struct State {
        Matrix4 transform{};
        ViewportMap map;
        CullMode cull = CullMode::None;
        std::uint32_t colour = 0;
        bool textured = false;
        TextureView texture;
        std::uint64_t textureStamp = 0;
        bool operator==(const State& o) const;
    };
    struct Vertex {
        float x = 0, y = 0, z = 0, tu = 0, tv = 0;
    };
    struct Triangle {
        std::uint32_t a = 0, b = 0, c = 0, state = 0;
    };
    struct Draws {
        std::vector<Vertex> vertices;
        std::vector<State> states;
        std::vector<Triangle> triangles;
    };
    class Job;

    std::vector<Vertex> vertices_;
    std::vector<State> states_;
    std::vector<Triangle> triangles_;
    Draws last_;                            // the draws drawn last
    std::vector<std::uint32_t> materials_;  // each state's shading in the raster
};

}  // namespace dx7::d3d
