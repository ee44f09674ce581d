#include "dx7/d3d/recording.h"

#include <algorithm>

#include "dx7/d3d/clip.h"
#include "dx7/d3d/primitive.h"
#include "dx7/d3d/workers.h"

namespace dx7::d3d {

namespace {

// Triangles set up between two additions to the tiles, and triangles a piece of work: a
// piece is a few microseconds, a batch's set-ups fit the cache.
constexpr std::size_t kBatch = 1024;
constexpr std::size_t kPerPiece = 16;

}  // namespace

void DrawRecording::Add(std::int32_t primitiveType, const ClipVertex* vertices, std::int32_t count,
                        const ViewportMap& map, CullMode cull, const Shading& shading) {
    Draw d;
    d.map = map;
    d.cull = cull;
    d.colour = shading.colour;
    d.textured = shading.texture != nullptr;
    if (d.textured) d.texture = *shading.texture;
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const auto draw = static_cast<std::uint32_t>(draws_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    draws_.push_back(d);
    ForEachTriangle(primitiveType, count, [&](std::int32_t a, std::int32_t b, std::int32_t c) {
        triangles_.push_back(Triangle{base + std::uint32_t(a), base + std::uint32_t(b),
                                      base + std::uint32_t(c), draw});
    });
}

void DrawRecording::Clear() {
    vertices_.clear();
    draws_.clear();
    triangles_.clear();
}

class DrawRecording::Job final : public PieceJob {
public:
    Job(DrawRecording& r, std::size_t first, std::size_t count)
        : r_(r), first_(first), count_(count) {}

    void Piece(std::int32_t index) override {
        const std::size_t begin = std::size_t(index) * kPerPiece;
        const std::size_t end = std::min(begin + kPerPiece, count_);
        ClipPolygon polygon;
        for (std::size_t k = begin; k < end; ++k) {
            const Triangle& t = r_.triangles_[first_ + k];
            const Draw& d = r_.draws_[t.draw];
            ClipTriangle(r_.vertices_[t.a], r_.vertices_[t.b], r_.vertices_[t.c], polygon);
            r_.kept_[k] = polygon.count >= 3 && SetupPolygon(polygon, d.map, d.cull, r_.setups_[k]);
        }
    }

private:
    DrawRecording& r_;
    std::size_t first_, count_;
};

void DrawRecording::SetUp(TileRaster& raster, int threads) {
    // Every draw's shading reaches the tiles, as when each draw added its own polygons.
    std::size_t shaded = 0;
    auto shadeUpTo = [&](std::size_t draw) {
        for (; shaded <= draw && shaded < draws_.size(); ++shaded) {
            const Draw& d = draws_[shaded];
            Shading s;
            s.colour = d.colour;
            s.texture = d.textured ? &d.texture : nullptr;
            raster.SetShading(s);
        }
    };
    for (std::size_t first = 0; first < triangles_.size(); first += kBatch) {
        const std::size_t count = std::min(kBatch, triangles_.size() - first);
        setups_.resize(count);
        kept_.resize(count);
        Job job(*this, first, count);
        RunPieces(job, static_cast<std::int32_t>((count + kPerPiece - 1) / kPerPiece), threads);
        for (std::size_t k = 0; k < count; ++k) {
            shadeUpTo(triangles_[first + k].draw);
            if (kept_[k]) raster.AddPolygon(setups_[k]);
        }
    }
    if (!draws_.empty()) shadeUpTo(draws_.size() - 1);
    Clear();
}

}  // namespace dx7::d3d
