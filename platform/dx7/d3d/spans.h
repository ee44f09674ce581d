#pragma once
// The pixels of one row of a polygon: the straightforward loops for every pair of texture and
// target formats, and a fast loop for the common case (a 32-bit texture into a 32-bit target,
// not modulated) in a portable form and in vector forms for the processor's instruction sets.
//
// Every loop computes a pixel's attributes from the polygon's plane equations at that pixel,
// with the same operations in the same order, so all of them give the same pixels wherever a
// span starts or ends and whichever loop draws it.
#include <cstdint>
#include <limits>

#include "dx7/d3d/setup.h"
#include "dx7/d3d/texel.h"
#include "dx7/ddraw/pixel_format.h"
#include "dx7/export.h"

namespace dx7::d3d {

// 1/w, u/w and v/w along one row: value at column i = base + dx·i.
struct RowAttributes {
    double q = 0, u = 0, v = 0;
    double qdx = 0, udx = 0, vdx = 0;
};

inline RowAttributes AttributesOfRow(const Gradient& invW, const Gradient& uOverW,
                                     const Gradient& vOverW, std::int32_t row) {
    return RowAttributes{invW.RowBase(row), uOverW.RowBase(row), vOverW.RowBase(row),
                         invW.dx,           uOverW.dx,           vOverW.dx};
}

template <PixelFormat Dst>
inline void FillSpan(std::uint8_t* row, std::int32_t first, std::int32_t end,
                     std::uint32_t colour) {
    const std::uint32_t raw = Codec<Dst>::Encode(colour);
    constexpr int bpp = BytesPerPixel(Dst);
    std::uint8_t* p = row + std::int64_t{first} * bpp;
    for (std::int32_t i = first; i < end; ++i, p += bpp) StoreRaw<Dst>(p, raw);
}

template <PixelFormat Tex, PixelFormat Dst, bool kModulate>
inline void TextureSpan(std::uint8_t* row, std::int32_t first, std::int32_t end,
                        const RowAttributes& a, const TextureView& tex, std::uint32_t colour) {
    constexpr int bpp = BytesPerPixel(Dst);
    const double texW = tex.width, texH = tex.height;
    std::uint8_t* p = row + std::int64_t{first} * bpp;
    for (std::int32_t i = first; i < end; ++i, p += bpp) {
        const double w = 1.0 / (a.q + a.qdx * i);
        const double u = (a.u + a.udx * i) * w, v = (a.v + a.vdx * i) * w;
        std::uint32_t texel =
            FetchTexel<Tex>(tex, WrapTexel(u * texW, tex.width), WrapTexel(v * texH, tex.height));
        if constexpr (kModulate) texel = Modulate(texel, colour);
        StoreArgb<Dst>(p, texel);
    }
}

// A 32-bit texture as words, and how a texel becomes a 32-bit target pixel: (raw | orMask) &
// andMask (the texture format's decoding followed by the target format's encoding).
struct WordTexture {
    const std::uint32_t* texels = nullptr;
    std::int32_t pitchWords = 0;  // below 2^28 words a texture, so indices fit 32 bits
    std::int32_t width = 0, height = 0;
    std::uint32_t orMask = 0, andMask = 0xFFFFFFFFu;
};

enum class InstructionSet : std::uint8_t { Portable, Avx2, Avx512 };

// Whether this processor runs the instruction set; Portable always.
ORVO_DX7_API bool Supports(InstructionSet set);
// The one a device starts with: ORVO_RENDER_ISA ("portable", "avx2" or "avx512") when it
// names one this processor runs, else AVX2 where it runs, else Portable.
ORVO_DX7_API InstructionSet DefaultInstructionSet();
ORVO_DX7_API const char* InstructionSetName(InstructionSet set);

// A set-up polygon's rows [rowBegin, rowEnd), cut to columns [x0, x1), in a 32-bit target.
struct WordRows {
    const Edge* edges = nullptr;
    int edgeCount = 0;
    std::int32_t colBegin = 0, colEnd = 0;  // the polygon's scissor columns
    // No span of the polygon reaches outside these (by default, the tile's columns decide).
    std::int32_t colMin = std::numeric_limits<std::int32_t>::min(),
                 colMax = std::numeric_limits<std::int32_t>::max();
    const Gradient* invW = nullptr;
    const Gradient* uOverW = nullptr;
    const Gradient* vOverW = nullptr;
    std::int32_t rowBegin = 0, rowEnd = 0, x0 = 0, x1 = 0;
    std::uint8_t* target = nullptr;  // row 0 of the target
    std::int64_t pitch = 0;
};

// Draws the rows from the texture, unmodulated, as RasterizePolygon's loops would.
using WordRowsFn = void (*)(const WordRows& rows, const WordTexture& tex);
// The loop of that instruction set; set must be supported.
WordRowsFn WordRowsLoop(InstructionSet set);

}  // namespace dx7::d3d
