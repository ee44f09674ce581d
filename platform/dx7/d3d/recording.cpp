#include "dx7/d3d/recording.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <thread>

#include "dx7/d3d/clip.h"
#include "dx7/d3d/primitive.h"
#include "workers/pool.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace dx7::d3d {

namespace {

// Triangles drawn in one job, so that a large recording needs no more room, and triangles a
// piece of set-up work: a piece is a few microseconds.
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

// Set-up pieces are taken through a counter of the job's own, whatever tile a thread came
// for: a thread that finds none left waits only for pieces that running threads hold, so the
// wait always ends.
class DrawRecording::Job final : public workers::PieceJob {
public:
    Job(DrawRecording& r, TileRaster& raster, std::size_t first, std::size_t count)
        : r_(r),
          raster_(raster),
          first_(first),
          count_(count),
          pieces_(static_cast<std::uint32_t>((count + kPerPiece - 1) / kPerPiece)) {}

    void Piece(std::int32_t tile) noexcept override {
        for (std::uint32_t k = next_.fetch_add(1, std::memory_order_relaxed); k < pieces_;
             k = next_.fetch_add(1, std::memory_order_relaxed)) {
            SetUp(k);
            ended_.fetch_add(1, std::memory_order_release);
        }
        // The last pieces take microseconds; on a busy processor the thread finishing one may
        // be waiting for this one's core, which gives way after a while.
        for (int spins = 0; ended_.load(std::memory_order_acquire) < pieces_; ++spins) {
            if (spins < kSpinsBeforeYield)
                Pause();
            else
                std::this_thread::yield();
        }
        raster_.DrawTile(tile);
    }

private:
    static constexpr int kSpinsBeforeYield = 4096;

    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }

    void SetUp(std::uint32_t piece) {
        const std::size_t begin = std::size_t(piece) * kPerPiece;
        const std::size_t end = std::min(begin + kPerPiece, count_);
        ClipPolygon polygon;
        PolygonSetup setup;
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
            if (polygon.count >= 3 && SetupPolygon(polygon, s.map, s.cull, setup))
                raster_.AddPolygon(piece, setup, r_.materials_[t.state]);
        }
        raster_.EndPiece(piece);
    }

    DrawRecording& r_;
    TileRaster& raster_;
    std::size_t first_, count_;
    std::uint32_t pieces_;
    alignas(64) std::atomic<std::uint32_t> next_{0};
    alignas(64) std::atomic<std::uint32_t> ended_{0};
};

void DrawRecording::Draw(TileRaster& raster, const PixelView& target, int threads,
                         InstructionSet set) {
    for (std::size_t first = 0; first < triangles_.size(); first += kBatch) {
        const std::size_t count = std::min(kBatch, triangles_.size() - first);
        raster.Begin(target, set, (count + kPerPiece - 1) / kPerPiece);
        // Every state's shading, as when each draw added its own polygons.
        materials_.resize(states_.size());
        for (std::size_t k = 0; k < states_.size(); ++k) {
            const State& d = states_[k];
            Shading s;
            s.colour = d.colour;
            s.texture = d.textured ? &d.texture : nullptr;
            materials_[k] = raster.AddShading(s);
        }
        Job job(*this, raster, first, count);
        workers::RunPieces(job, raster.TileCount(), threads);
        raster.End();
    }
    vertices_.swap(last_.vertices);
    states_.swap(last_.states);
    triangles_.swap(last_.triangles);
    Clear();
}

}  // namespace dx7::d3d
