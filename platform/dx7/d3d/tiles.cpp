/*
 * Records polygons, sorts them into square screen tiles and draws them one tile at a time. Begin
 * fixes the target and grid, AddShading supplies the material index AddPolygon stores, EndPiece
 * builds a piece's bins once its polygons are in, and DrawTile then reads them until End drops the
 * batch. Tiles walk pieces by index and polygons in the order added, so overlapping polygons keep
 * that order. Drawing changes no member and is cut to the tile's own pixels.
 */
#include "dx7/d3d/tiles.h"

#include <algorithm>

namespace dx7::d3d {

namespace {

constexpr bool IsWordFormat(PixelFormat f) { return BytesPerPixel(f) == 4; }

}  // namespace

void TileRaster::Begin(const PixelView& target, InstructionSet set, std::size_t pieces) {
    target_ = target;
    wordRows_ = WordRowsLoop(set);
    // Rounds up, so a width of kTileSize + 1 gives two columns, the second one pixel wide.
    across_ = target.width > 0 ? (target.width + kTileSize - 1) / kTileSize : 0;
    down_ = target.height > 0 ? (target.height + kTileSize - 1) / kTileSize : 0;
    materials_.clear();
    // The vector never shrinks, so pieces keep their allocations between batches; pieceCount_
    // tells how many are live.
    if (pieces_.size() < pieces) pieces_.resize(pieces);
    pieceCount_ = pieces;
    for (std::size_t k = 0; k < pieces; ++k) {
        pieces_[k].polygons.clear();
        pieces_[k].edges.clear();
    }
}

std::uint32_t TileRaster::AddShading(const Shading& shading) {
    Material m;
    m.colour = shading.colour;
    const TextureView* t = shading.texture;
    m.textured = t && t->width > 0 && t->height > 0;
    if (m.textured) m.texture = *t;
    // Compares with the last material only: shadings A, A, B, A give indices 0, 0, 1, 2.
    if (!materials_.empty()) {
        const Material& last = materials_.back();
        if (last.colour == m.colour && last.textured == m.textured && last.texture == m.texture)
            return static_cast<std::uint32_t>(materials_.size() - 1);
    }
    // The word loop does not modulate, so the colour must be all ones, which Modulate leaves
    // without effect. The pitch must divide by 4 because rows are stepped in words. The test reads
    // target_, so Begin has to come first.
    m.words = m.textured && m.colour == 0xFFFFFFFFu && IsWordFormat(m.texture.format) &&
              m.texture.pitch % 4 == 0 && IsWordFormat(target_.format);
    if (m.words) {
        m.wordTexture.texels = reinterpret_cast<const std::uint32_t*>(m.texture.bits);
        m.wordTexture.pitchWords = static_cast<std::int32_t>(m.texture.pitch / 4);
        m.wordTexture.width = m.texture.width;
        m.wordTexture.height = m.texture.height;
        // For example, texel 0x12345678 from an X8R8G8B8 texture becomes 0xFF345678, and an
        // X8R8G8B8 target then stores 0x00345678.
        m.wordTexture.orMask = m.texture.format == PixelFormat::X8R8G8B8 ? 0xFF000000u : 0u;
        m.wordTexture.andMask = target_.format == PixelFormat::X8R8G8B8 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    }
    materials_.push_back(m);
    return static_cast<std::uint32_t>(materials_.size() - 1);
}

void TileRaster::AddPolygon(std::size_t piece, const PolygonSetup& s, std::uint32_t shading) {
    Piece& out = pieces_[piece];
    Polygon p;
    p.invW = s.invW;
    p.uOverW = s.uOverW;
    p.vOverW = s.vOverW;
    p.rowBegin = s.rowBegin;
    p.rowEnd = s.rowEnd;
    p.colBegin = s.colBegin;
    p.colEnd = s.colEnd;
    // An index rather than a pointer, since later polygons may reallocate the edge vector.
    p.firstEdge = static_cast<std::uint32_t>(out.edges.size());
    p.edgeCount = s.edgeCount;
    p.material = shading;
    // An edge's x is monotonic in the row (each step of XAt rounds monotonically), so its
    // extremes lie at its first and last rows; spans are ceilings of such values.
    double lo = 0, hi = 0;
    bool any = false;
    for (int k = 0; k < s.edgeCount; ++k) {
        const Edge& e = s.edges[std::size_t(k)];
        // Edges without rows are copied too, so that edgeCount entries from firstEdge are exactly
        // this polygon's.
        out.edges.push_back(e);
        if (e.rowBegin >= e.rowEnd) continue;
        for (const double x : {e.XAt(e.rowBegin), e.XAt(e.rowEnd - 1)}) {
            lo = any ? std::min(lo, x) : x;
            hi = any ? std::max(hi, x) : x;
            any = true;
        }
    }
    // colMax is exclusive, like a span's end. Without an edge that has rows both become colBegin,
    // and the polygon is dropped below.
    p.colMin = any ? CeilWithin(lo, s.colBegin, s.colEnd) : s.colBegin;
    p.colMax = any ? CeilWithin(hi, s.colBegin, s.colEnd) : s.colBegin;
    if (p.colMin >= p.colMax || p.rowBegin >= p.rowEnd) {
        out.edges.resize(p.firstEdge);
        return;
    }
    out.polygons.push_back(p);
}

template <class Fn>
void TileRaster::ForTiles(const Polygon& p, Fn&& fn) const {
    // The ends are exclusive, hence the - 1: a rowEnd equal to kTileSize stays in tile row 0.
    // Bounds must lie inside the target, or the tile number would miss the bins.
    for (std::int32_t ty = p.rowBegin / kTileSize; ty <= (p.rowEnd - 1) / kTileSize; ++ty)
        for (std::int32_t tx = p.colMin / kTileSize; tx <= (p.colMax - 1) / kTileSize; ++tx)
            fn(std::size_t(ty) * std::size_t(across_) + std::size_t(tx));
}

// Bins by counting: the tiles each polygon's bounds touch, then every polygon's index into
// those tiles' ranges, in order.
void TileRaster::EndPiece(std::size_t piece) {
    Piece& b = pieces_[piece];
    const std::size_t tiles = std::size_t(TileCount());
    b.binStart.assign(tiles + 1, 0);
    // Counts go one slot late so that the running sum turns them into starts: counts 2, 0, 3 are
    // held as 0, 2, 0, 3 and become 0, 2, 2, 5, making tile 2's range 2 to 4.
    for (const Polygon& p : b.polygons) ForTiles(p, [&](std::size_t t) { ++b.binStart[t + 1]; });
    for (std::size_t t = 0; t < tiles; ++t) b.binStart[t + 1] += b.binStart[t];
    b.binned.resize(b.binStart[tiles]);
    // The write positions are a copy because DrawTile still needs binStart unmoved.
    b.fill.assign(b.binStart.begin(), b.binStart.end() - 1);
    for (std::uint32_t i = 0; i < b.polygons.size(); ++i)
        ForTiles(b.polygons[i], [&](std::size_t t) { b.binned[b.fill[t]++] = i; });
}

void TileRaster::End() {
    materials_.clear();
    for (std::size_t k = 0; k < pieceCount_; ++k) {
        pieces_[k].polygons.clear();
        pieces_[k].edges.clear();
    }
    pieceCount_ = 0;
}

void TileRaster::DrawTile(std::int32_t tile) const {
    // Tiles are numbered row by row: with across_ = 3, tile 4 is column 1 of row 1.
    const std::int32_t x0 = tile % across_ * kTileSize, y0 = tile / across_ * kTileSize;
    const std::int32_t x1 = std::min(x0 + kTileSize, target_.width),
                       y1 = std::min(y0 + kTileSize, target_.height);
    for (std::size_t k = 0; k < pieceCount_; ++k) {
        const Piece& b = pieces_[k];
        // A piece without polygons may hold bins from an earlier batch, so they must not be read.
        if (b.polygons.empty()) continue;
        for (std::uint32_t j = b.binStart[std::size_t(tile)]; j < b.binStart[std::size_t(tile) + 1];
             ++j) {
            const Polygon& p = b.polygons[b.binned[j]];
            DrawPolygon(p, x0, y0, x1, y1, b.edges.data() + p.firstEdge);
        }
    }
}

void TileRaster::DrawPolygon(const Polygon& p, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                             std::int32_t y1, const Edge* edges) const {
    const Material& m = materials_[p.material];
    const std::int32_t rowBegin = std::max(p.rowBegin, y0), rowEnd = std::min(p.rowEnd, y1);
    if (!m.words) {
        DrawGeneric(p, edges, m, rowBegin, rowEnd, x0, x1);
        return;
    }
    WordRows rows;
    // These pointers refer to the piece's storage and are good only for this call.
    rows.edges = edges;
    rows.edgeCount = p.edgeCount;
    rows.colBegin = p.colBegin;
    rows.colEnd = p.colEnd;
    rows.colMin = p.colMin;
    rows.colMax = p.colMax;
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
}

void TileRaster::DrawGeneric(const Polygon& p, const Edge* edges, const Material& m,
                             std::int32_t rowBegin, std::int32_t rowEnd, std::int32_t x0,
                             std::int32_t x1) const {
    DrawSpans(target_, m.colour, m.textured ? &m.texture : nullptr, p.invW, p.uOverW, p.vOverW,
              [&](auto&& span) {
                  std::int32_t first = 0, end = 0;
                  for (std::int32_t row = rowBegin; row < rowEnd; ++row) {
                      if (!RowSpan(edges, p.edgeCount, row, p.colBegin, p.colEnd, first, end))
                          continue;
                      // The row's span is found with the polygon's own scissor columns and only
                      // then cut to the tile, so neighbouring tiles split the same span without a
                      // gap or overlap.
                      first = std::max(first, x0);
                      end = std::min(end, x1);
                      if (first < end) span(row, first, end);
                  }
              });
}

}  // namespace dx7::d3d
