#pragma once
// The stretched copy behind DirectDrawSurface7::Blt, on plain pixel views.
//
// Mapping (nearest pixel, exact in integers): destination column d of destRect takes source
// column srcRect.Left + floor(((d - destRect.Left) * 2 + 1) * srcW / (2 * destW)), i.e. the
// source pixel under the centre of the destination pixel; rows likewise. Only the part
// `visible` of destRect is written, and clipping does not move the mapping of that part.
#include "dx7/ddraw/pixel_view.h"

namespace dx7 {

// Source column (or row) for destination offset k (0 <= k < destSize).
inline std::int64_t StretchSource(std::int64_t k, std::int64_t srcSize, std::int64_t destSize) {
    return (2 * k + 1) * srcSize / (2 * destSize);
}

// destRect and srcRect are non-empty, srcRect lies inside src, visible lies inside both
// destRect and dst. src and dst must not share pixels (copy the source first if they do).
void StretchCopy(const PixelView& dst, const RECT& destRect, const RECT& visible,
                 const PixelView& src, const RECT& srcRect);

}  // namespace dx7
