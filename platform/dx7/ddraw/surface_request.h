#pragma once
// What a DDSURFACEDESC2 asks DirectDraw7 for, checked once for CreateSurface and
// CreateSurfaceFromFile.
#include <cstdint>
#include <string_view>

#include "dx7/ddraw/pixel_format.h"
#include "dx7/types.h"

namespace dx7 {

struct SurfaceRequest {
    bool primary = false;
    std::int32_t width = 0;   // 0: not given (the picture's own, for surfaces from files)
    std::int32_t height = 0;
    PixelFormat format = PixelFormat::X8R8G8B8;
    std::int32_t caps = 0;    // with the memory placement filled in
    std::int32_t caps2 = 0;
};

// Raises DDERR_INVALIDPARAMS, DDERR_INVALIDCAPS or DDERR_INVALIDPIXELFORMAT, naming
// `operation`. With sizeOptional, width and height 0 (or unflagged) are accepted as "not given".
SurfaceRequest ReadSurfaceRequest(const DDSURFACEDESC2& desc, bool sizeOptional,
                                  std::string_view operation);

}  // namespace dx7
