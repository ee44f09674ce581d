#pragma once
// Tiled rasterization: set-up polygons sorted into 128 x 128 pixel tiles of the target and
// drawn tile by tile on several threads. The polygons of a batch come from pieces of set-up
// work that run in parallel, each into its own list and its own bins; a tile draws the pieces'
// polygons in piece order and, within a piece, in order: the recording's order. Each tile
// draws only its own pixels, so every pixel has one writer and ends as if the polygons had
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

    // Starts a batch for `target` (which contains the polygons' scissors) of polygons from
    // `pieces` pieces of set-up work. Then, on the calling thread, its shadings; then, on any
    // thread, each piece's polygons and its EndPiece; once every piece has ended, the tiles.
    void Begin(const PixelView& target, InstructionSet set, std::size_t pieces);
    // The shading's index for AddPolygon; the texture's pixels must stay unchanged until the
    // batch's tiles are drawn.
    std::uint32_t AddShading(const Shading& shading);
    // Piece by piece: a piece's calls come from one thread, and no two threads add to one piece.
    void AddPolygon(std::size_t piece, const PolygonSetup& setup, std::uint32_t shading);
    void EndPiece(std::size_t piece);
    std::int32_t TileCount() const { return across_ * down_; }
    void DrawTile(std::int32_t tile) const;
    // Forgets the batch's polygons and shadings (the room stays for the next).
    void End();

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
    // One piece's polygons and their bins: the polygons touching tile t are
    // polygons[binned[k]] for k in [binStart[t], binStart[t + 1]).
    struct Piece {
        std::vector<Polygon> polygons;
        std::vector<Edge> edges;
        std::vector<std::uint32_t> binStart, binned, fill;
    };
    template <class Fn>
    void ForTiles(const Polygon& p, Fn&& fn) const;
    void DrawPolygon(const Polygon& p, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                     std::int32_t y1, const Edge* edges) const;
    void DrawGeneric(const Polygon& p, const Edge* edges, const Material& m, std::int32_t rowBegin,
                     std::int32_t rowEnd, std::int32_t x0, std::int32_t x1) const;

    PixelView target_;
    WordRowsFn wordRows_ = nullptr;
    std::int32_t across_ = 0, down_ = 0;
    std::vector<Material> materials_;
    std::vector<Piece> pieces_;
    std::size_t pieceCount_ = 0;
};

}  // namespace dx7::d3d
