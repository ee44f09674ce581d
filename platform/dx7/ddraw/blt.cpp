#include "dx7/ddraw/blt.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

#include "user32/rect.h"
#include "workers/pool.h"

namespace dx7 {

namespace {

// Copies bytes between rows that do not overlap. The C library copies a few kilobytes with a
// string instruction that is ten times slower than plain vector moves on some processors when
// source and destination lie at unrelated offsets, as rows of two surfaces do.
void CopyRowBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    std::size_t i = 0;
#ifdef __SSE2__
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 48), e);
    }
#endif
    std::memcpy(d + i, s + i, n - i);
}

// One destination row: gather the mapped source pixels, converting formats.
template <PixelFormat S, PixelFormat D>
void CopyRow(std::uint8_t* dstRow, const std::uint8_t* srcRow, const std::int32_t* columns,
             std::int32_t count) {
    constexpr int sb = BytesPerPixel(S), db = BytesPerPixel(D);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* s = srcRow + std::int64_t{columns[i]} * sb;
        std::uint8_t* d = dstRow + std::int64_t{i} * db;
        if constexpr (S == D)
            StoreRaw<D>(d, LoadRaw<S>(s));
        else
            StoreArgb<D>(d, LoadArgb<S>(s));
    }
}

// Calls row(y) for every row of `area`. A large copy is shared out in bands of rows among the
// render threads: a frame just drawn lies in their caches, and the copy runs at the speed of
// all of them.
template <class RowFn>
void ForRowPieces(const RECT& area, std::int64_t rowBytes, RowFn&& row) {
    constexpr std::int32_t kRowsPerPiece = 16;
    constexpr std::int64_t kSharedFrom = std::int64_t{1} << 20;  // bytes
    const std::int32_t rows = area.Bottom - area.Top;
    class Bands final : public workers::PieceJob {
    public:
        Bands(const RECT& a, RowFn& fn) : area_(a), row_(fn) {}
        void Piece(std::int32_t i) noexcept override {
            const std::int32_t top = area_.Top + i * kRowsPerPiece;
            for (std::int32_t y = top; y < std::min(top + kRowsPerPiece, area_.Bottom); ++y)
                row_(y);
        }

    private:
        const RECT& area_;
        RowFn& row_;
    } bands(area, row);
    const int threads = rowBytes * rows >= kSharedFrom ? workers::DefaultRenderThreads() : 1;
    workers::RunPieces(bands, (rows + kRowsPerPiece - 1) / kRowsPerPiece, threads);
}

}  // namespace

void StretchCopy(const PixelView& dst, const RECT& destRect, const RECT& visible,
                 const PixelView& src, const RECT& srcRect) {
    if (user32::IsEmpty(visible)) return;
    const std::int64_t destW = user32::Width(destRect), destH = user32::Height(destRect);
    const std::int64_t srcW = user32::Width(srcRect), srcH = user32::Height(srcRect);
    const auto count = static_cast<std::int32_t>(user32::Width(visible));

    // Source column of every visible destination column, decided once per blit.
    std::vector<std::int32_t> columns(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        columns[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
            srcRect.Left +
            StretchSource(std::int64_t{visible.Left} + i - destRect.Left, srcW, destW));
    const bool identityColumns =
        srcW == destW && src.format == dst.format;  // whole rows copy byte for byte

    VisitFormat(src.format, [&](auto S) {
        VisitFormat(dst.format, [&](auto D) {
            ForRowPieces(
                visible, std::int64_t{count} * BytesPerPixel(dst.format), [&](std::int32_t y) {
                    const auto sy = static_cast<std::int32_t>(
                        srcRect.Top + StretchSource(std::int64_t{y} - destRect.Top, srcH, destH));
                    std::uint8_t* dstRow = dst.At(visible.Left, y);
                    const std::uint8_t* srcRow = src.Row(sy);
                    if (identityColumns) {
                        CopyRowBytes(dstRow,
                                     srcRow + std::int64_t{columns[0]} * BytesPerPixel(src.format),
                                     std::size_t(count) * BytesPerPixel(dst.format));
                    } else {
                        CopyRow<decltype(S)::value, decltype(D)::value>(dstRow, srcRow,
                                                                        columns.data(), count);
                    }
                });
        });
    });
}

}  // namespace dx7
