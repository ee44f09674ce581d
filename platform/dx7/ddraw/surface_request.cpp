/*
 * Turns a surface description into a checked SurfaceRequest, raising at the first rule it breaks.
 * Capabilities are settled first, because they decide whether the request is for the primary
 * surface, which returns early without size or format. Other requests go on to the size and then
 * the pixel format. A field of the description is used only when its flag is set; otherwise a
 * default stands in.
 */
#include "dx7/ddraw/surface_request.h"

#include <string>

#include "dx7/fault.h"

namespace dx7 {

namespace {
constexpr std::int32_t kKnownCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE |
                                    DDSCAPS_SYSTEMMEMORY | DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE |
                                    DDSCAPS_VIDEOMEMORY | DDSCAPS_VISIBLE | DDSCAPS_LOCALVIDMEM;
}

SurfaceRequest ReadSurfaceRequest(const DDSURFACEDESC2& desc, bool sizeOptional,
                                  std::string_view operation) {
    SurfaceRequest r;
    r.caps = (desc.lFlags & DDSD_CAPS) ? desc.ddsCaps.lCaps : DDSCAPS_OFFSCREENPLAIN;
    r.caps2 = (desc.lFlags & DDSD_CAPS) ? desc.ddsCaps.lCaps2 : 0;
    if (r.caps & ~kKnownCaps)
        Fail(operation, DDERR_INVALIDCAPS, "unsupported capabilities " + std::to_string(r.caps));
    if ((r.caps & DDSCAPS_SYSTEMMEMORY) && (r.caps & DDSCAPS_VIDEOMEMORY))
        Fail(operation, DDERR_INVALIDCAPS, "a surface lives in system or video memory, not both");
    // The driver places surfaces that do not say where in (what passes for) video memory.
    if (!(r.caps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)))
        r.caps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;

    r.primary = (r.caps & DDSCAPS_PRIMARYSURFACE) != 0;
    if (r.primary) {
        if (desc.lFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            Fail(operation, DDERR_INVALIDPARAMS,
                 "the primary surface takes the screen's size and format; give neither");
        if (r.caps & DDSCAPS_TEXTURE)
            Fail(operation, DDERR_INVALIDCAPS, "the primary surface cannot be a texture");
        // Added after the check for unknown bits. The request returned here keeps width and height
        // 0 and the default format, which say nothing about the screen.
        r.caps |= DDSCAPS_VISIBLE;
        return r;
    }

    const bool hasW = (desc.lFlags & DDSD_WIDTH) != 0, hasH = (desc.lFlags & DDSD_HEIGHT) != 0;
    // An unflagged size counts as 0 whatever the field holds. With sizeOptional, a flagged width
    // of 256 alone gives 256 x 0, and CreateSurfaceFromFile then takes the height from the
    // picture.
    r.width = hasW ? desc.lWidth : 0;
    r.height = hasH ? desc.lHeight : 0;
    if (sizeOptional) {
        if (r.width < 0 || r.height < 0)
            Fail(operation, DDERR_INVALIDPARAMS,
                 "width and height must not be negative (got " + std::to_string(r.width) + " x " +
                     std::to_string(r.height) + ")");
    } else if (!hasW || !hasH || r.width <= 0 || r.height <= 0) {
        Fail(operation, DDERR_INVALIDPARAMS,
             "an off-screen surface needs DDSD_WIDTH and DDSD_HEIGHT, both positive (got " +
                 std::to_string(desc.lWidth) + " x " + std::to_string(desc.lHeight) + ")");
    }

    // Without the flag the format stays X8R8G8B8, the default in SurfaceRequest.
    if (desc.lFlags & DDSD_PIXELFORMAT) {
        const auto f = FormatFromDescription(desc.ddpfPixelFormat);
        // Fail has to leave by raising: the line after this block dereferences f unconditionally.
        if (!f) {
            const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
            Fail(operation, DDERR_INVALIDPIXELFORMAT,
                 "unsupported pixel format (flags " + std::to_string(pf.lFlags) + ", " +
                     std::to_string(pf.lRGBBitCount) + " bits); surfaces hold X8R8G8B8, A8R8G8B8, "
                     "R5G6B5, X1R5G5B5, A1R5G5B5 or A4R4G4B4");
        }
        r.format = *f;
    }
    return r;
}

}  // namespace dx7
