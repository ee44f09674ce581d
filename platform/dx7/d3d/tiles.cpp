#include "dx7/d3d/tiles.h"

#include <algorithm>

#include "workers/pool.h"

namespace dx7::d3d {

namespace {

constexpr bool IsWordFormat(PixelFormat f) { return BytesPerPixel(f) == 4; }

}  // namespace

void TileRaster::SetShading(const Shading& shading) {
    Material m;
    m.colour = shading.colour;
    const TextureView* t = shading.texture;
    m.textured = t && t->width > 0 && t->height > 0;
    if (m.textured) m.texture = *t;
    if (!materials_.empty()) {
        const Material& last = materials_.back();
        if (last.colour == m.colour && last.textured == m.textured && last.texture == m.texture)
            return;
    }
    materials_.push_back(m);
}

void TileRaster::AddPolygon(const PolygonSetup& s) {
    Polygon p;
    p.invW = s.invW;
    p.uOverW = s.uOverW;
    p.vOverW = s.vOverW;
    p.rowBegin = s.rowBegin;
    p.rowEnd = s.rowEnd;
    p.colBegin = s.colBegin;
    p.colEnd = s.colEnd;
    p.firstEdge = static_cast<std::uint32_t>(edges_.size());
    p.edgeCount = s.edgeCount;
    p.material = static_cast<std::uint32_t>(materials_.size() - 1);
    // An edge's x is monotonic in the row (each step of XAt rounds monotonically), so its
    // extremes lie at its first and last rows; spans are ceilings of such values.
    double lo = 0, hi = 0;
    bool any = false;
    for (int k = 0; k < s.edgeCount; ++k) {
        const Edge& e = s.edges[std::size_t(k)];
        edges_.push_back(e);
        if (e.rowBegin >= e.rowEnd) continue;
        for (const double x : {e.XAt(e.rowBegin), e.XAt(e.rowEnd - 1)}) {
            lo = any ? std::min(lo, x) : x;
            hi = any ? std::max(hi, x) : x;
            any = true;
        }
    }
    p.colMin = any ? CeilWithin(lo, s.colBegin, s.colEnd) : s.colBegin;
    p.colMax = any ? CeilWithin(hi, s.colBegin, s.colEnd) : s.colBegin;
    if (p.colMin >= p.colMax || p.rowBegin >= p.rowEnd) {
        edges_.resize(p.firstEdge);
        return;
    }
    polygons_.push_back(p);
}

void TileRaster::Clear() {
    materials_.clear();
    polygons_.clear();
    edges_.clear();
}

class TileRaster::Job final : public workers::PieceJob {
public:
    Job(const TileRaster& r, const PixelView& target, InstructionSet set)
        : r_(r),
          target_(target),
          wordRows_(WordRowsLoop(set)),
          tilesAcross_((target.width + kTileSize - 1) / kTileSize) {}

    void Piece(std::int32_t tile) noexcept override {
        const std::int32_t x0 = tile % tilesAcross_ * kTileSize,
                           y0 = tile / tilesAcross_ * kTileSize;
        const std::int32_t x1 = std::min(x0 + kTileSize, target_.width),
                           y1 = std::min(y0 + kTileSize, target_.height);
        for (std::uint32_t k = r_.binStart_[std::size_t(tile)];
             k < r_.binStart_[std::size_t(tile) + 1]; ++k) {
            const Polygon& p = r_.polygons_[r_.binned_[k]];
            const Material& m = r_.materials_[p.material];
            const std::int32_t rowBegin = std::max(p.rowBegin, y0), rowEnd = std::min(p.rowEnd, y1);
            if (m.words && IsWordFormat(target_.format)) {
                WordRows rows;
                rows.edges = r_.edges_.data() + p.firstEdge;
                rows.edgeCount = p.edgeCount;
                rows.colBegin = p.colBegin;
                rows.colEnd = p.colEnd;
                rows.invW = &p.invW;
                rows.uOverW = &p.uOverW;
                rows.vOverW = &p.vOverW;
                rows.rowBegin = rowBegin;
                rows.rowEnd = rowEnd;
                rows.x0 = x0;
                rows.x1 = x1;
                rows.target = target_.bits;
                rows.pitch = target_.pitch;
                wordRows_(rows, m.wordTexture);
            } else {
                DrawGeneric(p, m, rowBegin, rowEnd, x0, x1);
            }
        }
    }

private:
    template <class SpanFn>
    void DrawRows(const Polygon& p, std::int32_t rowBegin, std::int32_t rowEnd, std::int32_t x0,
                  std::int32_t x1, SpanFn&& span) const {
        const Edge* edges = r_.edges_.data() + p.firstEdge;
        std::int32_t first = 0, end = 0;
        for (std::int32_t row = rowBegin; row < rowEnd; ++row) {
            if (!RowSpan(edges, p.edgeCount, row, p.colBegin, p.colEnd, first, end)) continue;
            first = std::max(first, x0);
            end = std::min(end, x1);
            if (first < end) span(row, first, end);
        }
    }

    void DrawGeneric(const Polygon& p, const Material& m, std::int32_t rowBegin,
                     std::int32_t rowEnd, std::int32_t x0, std::int32_t x1) const {
        VisitFormat(target_.format, [&](auto D) {
            constexpr PixelFormat dst = decltype(D)::value;
            if (!m.textured) {
                DrawRows(p, rowBegin, rowEnd, x0, x1,
                         [&](std::int32_t row, std::int32_t first, std::int32_t end) {
                             FillSpan<dst>(target_.Row(row), first, end, m.colour);
                         });
                return;
            }
            VisitFormat(m.texture.format, [&](auto T) {
                constexpr PixelFormat src = decltype(T)::value;
                auto rows = [&](auto modulate) {
                    DrawRows(p, rowBegin, rowEnd, x0, x1,
                             [&](std::int32_t row, std::int32_t first, std::int32_t end) {
                                 TextureSpan<src, dst, decltype(modulate)::value>(
                                     target_.Row(row), first, end,
                                     AttributesOfRow(p.invW, p.uOverW, p.vOverW, row), m.texture,
                                     m.colour);
                             });
                };
                if (m.colour == 0xFFFFFFFFu)
                    rows(std::false_type{});
                else
                    rows(std::true_type{});
            });
        });
    }

    const TileRaster& r_;
    PixelView target_;
    WordRowsFn wordRows_;
    std::int32_t tilesAcross_;
};

void TileRaster::Draw(const PixelView& target, int threads, InstructionSet set) {
    if (polygons_.empty() || target.width <= 0 || target.height <= 0) {
        Clear();
        return;
    }
    for (Material& m : materials_) {
        m.words = m.textured && m.colour == 0xFFFFFFFFu && IsWordFormat(m.texture.format) &&
                  m.texture.pitch % 4 == 0;
        if (!m.words) continue;
        m.wordTexture.texels = reinterpret_cast<const std::uint32_t*>(m.texture.bits);
        m.wordTexture.pitchWords = static_cast<std::int32_t>(m.texture.pitch / 4);
        m.wordTexture.width = m.texture.width;
        m.wordTexture.height = m.texture.height;
        m.wordTexture.orMask = m.texture.format == PixelFormat::X8R8G8B8 ? 0xFF000000u : 0u;
        m.wordTexture.andMask = target.format == PixelFormat::X8R8G8B8 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    }

    // Bins by counting: the tiles each polygon's bounds touch, then every polygon's index into
    // those tiles' ranges, in recording order.
    const std::int32_t across = (target.width + kTileSize - 1) / kTileSize;
    const std::int32_t down = (target.height + kTileSize - 1) / kTileSize;
    const std::size_t tiles = std::size_t(across) * std::size_t(down);
    binStart_.assign(tiles + 1, 0);
    auto forTiles = [&](const Polygon& p, auto&& fn) {
        for (std::int32_t ty = p.rowBegin / kTileSize; ty <= (p.rowEnd - 1) / kTileSize; ++ty)
            for (std::int32_t tx = p.colMin / kTileSize; tx <= (p.colMax - 1) / kTileSize; ++tx)
                fn(std::size_t(ty) * std::size_t(across) + std::size_t(tx));
    };
    for (const Polygon& p : polygons_) forTiles(p, [&](std::size_t t) { ++binStart_[t + 1]; });
    for (std::size_t t = 0; t < tiles; ++t) binStart_[t + 1] += binStart_[t];
    binned_.resize(binStart_[tiles]);
    std::vector<std::uint32_t>& fill = scratch_;
    fill.assign(binStart_.begin(), binStart_.end() - 1);
    for (std::uint32_t i = 0; i < polygons_.size(); ++i)
        forTiles(polygons_[i], [&](std::size_t t) { binned_[fill[t]++] = i; });

    Job job(*this, target, set);
    workers::RunPieces(job, static_cast<std::int32_t>(tiles), threads);
    Clear();
}

}  // namespace dx7::d3d
