#include "dx7/d3d/recording.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dx7/d3d/clip.h"
#include "dx7/d3d/primitive.h"
#include "workers/pool.h"

namespace dx7::d3d {

namespace {

// Triangles set up between two additions to the tiles, and triangles a piece of work: a
// piece is a few microseconds, a batch's set-ups fit the cache.
constexpr std::size_t kBatch = 1024;
constexpr std::size_t kPerPiece = 16;

// Vectors of plain values without padding, alike to the bit.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

// Alike to the bit (a zero's sign or a NaN kept), so that a shared state gives the same pixels.
bool DrawRecording::State::operator==(const State& o) const {
    const double mine[] = {map.left, map.top, map.halfWidth, map.halfHeight};
    const double theirs[] = {o.map.left, o.map.top, o.map.halfWidth, o.map.halfHeight};
    const TextureView &t = texture, &u = o.texture;
    return std::memcmp(&transform, &o.transform, sizeof transform) == 0 &&
           std::memcmp(mine, theirs, sizeof mine) == 0 && map.scissor == o.map.scissor &&
           cull == o.cull && colour == o.colour && textured == o.textured && t == u &&
           textureStamp == o.textureStamp;
}

void DrawRecording::Add(std::int32_t primitiveType, const D3DVERTEX* vertices, std::int32_t count,
                        const Matrix4& transform, const ViewportMap& map, CullMode cull,
                        const Shading& shading, std::uint64_t textureStamp) {
    State s;
    s.transform = transform;
    s.map = map;
    s.cull = cull;
    s.colour = shading.colour;
    s.textured = shading.texture != nullptr;
    if (s.textured) {
        s.texture = *shading.texture;
        s.textureStamp = textureStamp;
    }
    if (states_.empty() || !(states_.back() == s)) states_.push_back(s);
    const auto state = static_cast<std::uint32_t>(states_.size() - 1);
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const D3DVERTEX& v = vertices[i];
        vertices_.push_back(Vertex{v.x, v.y, v.z, v.tu, v.tv});
    }
    ForEachTriangle(primitiveType, count, [&](std::int32_t a, std::int32_t b, std::int32_t c) {
        triangles_.push_back(Triangle{base + std::uint32_t(a), base + std::uint32_t(b),
                                      base + std::uint32_t(c), state});
    });
}

bool DrawRecording::RepeatsLast() const {
    return states_ == last_.states && SameBits(vertices_, last_.vertices) &&
           SameBits(triangles_, last_.triangles);
}

void DrawRecording::Clear() {
    vertices_.clear();
    states_.clear();
    triangles_.clear();
}

class DrawRecording::Job final : public workers::PieceJob {
public:
    Job(DrawRecording& r, std::size_t first, std::size_t count)
        : r_(r), first_(first), count_(count) {}

    void Piece(std::int32_t index) noexcept override {
        const std::size_t begin = std::size_t(index) * kPerPiece;
        const std::size_t end = std::min(begin + kPerPiece, count_);
        ClipPolygon polygon;
        for (std::size_t k = begin; k < end; ++k) {
            const Triangle& t = r_.triangles_[first_ + k];
            const State& s = r_.states_[t.state];
            std::array<ClipVertex, 3> clip;
            std::size_t n = 0;
            for (const std::uint32_t i : {t.a, t.b, t.c}) {
                const Vertex& v = r_.vertices_[i];
                D3DVERTEX model;
                model.x = v.x;
                model.y = v.y;
                model.z = v.z;
                model.tu = v.tu;
                model.tv = v.tv;
                TransformVertices(s.transform, &model, 1, &clip[n++]);
            }
            ClipTriangle(clip[0], clip[1], clip[2], polygon);
            r_.kept_[k] = polygon.count >= 3 && SetupPolygon(polygon, s.map, s.cull, r_.setups_[k]);
        }
    }

private:
    DrawRecording& r_;
    std::size_t first_, count_;
};

void DrawRecording::SetUp(TileRaster& raster, int threads) {
    // Every state's shading reaches the tiles, as when each draw added its own polygons.
    std::size_t shaded = 0;
    auto shadeUpTo = [&](std::size_t state) {
        for (; shaded <= state && shaded < states_.size(); ++shaded) {
            const State& d = states_[shaded];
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
        workers::RunPieces(job, static_cast<std::int32_t>((count + kPerPiece - 1) / kPerPiece),
                           threads);
        for (std::size_t k = 0; k < count; ++k) {
            shadeUpTo(triangles_[first + k].state);
            if (kept_[k]) raster.AddPolygon(setups_[k]);
        }
    }
    if (!states_.empty()) shadeUpTo(states_.size() - 1);
    vertices_.swap(last_.vertices);
    states_.swap(last_.states);
    triangles_.swap(last_.triangles);
    Clear();
}

}  // namespace dx7::d3d
