/*
 * Turns a picture into a DirectDraw surface: its size is converted to pixels, the caller's
 * description is completed, the surface is created and GDI stretches the picture into it. Both
 * creators take this path and differ in the source, a bitmap selected into a memory context or the
 * picture box's own context. Failures travel as com::Error, and the two context classes give their
 * handles back while it unwinds.
 */
#include "images/mod_dx_functions.h"

#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "gdi/gdi.h"

#include <utility>

namespace orvo {

namespace late = com::late;

namespace {

constexpr std::int16_t kHimetric = 8;
constexpr std::int16_t kPixels = 3;

// The zero test on lFlags has to come before the size bits are added, or DDSD_CAPS would never be
// supplied. Flags of 0 end as 7 (caps, height, width). For a 640 x 480 picture, a description with
// width 512 and height 0 becomes 512 x 480.
void CompleteDescription(DDSURFACEDESC2& ddsd, std::int32_t wPx, std::int32_t hPx) {
    if (ddsd.lFlags == 0) ddsd.lFlags = DDSD_CAPS;
    ddsd.lFlags |= DDSD_HEIGHT | DDSD_WIDTH;
    if (ddsd.ddsCaps.lCaps == 0) ddsd.ddsCaps.lCaps = DDSCAPS_OFFSCREENPLAIN;
    if (ddsd.lWidth == 0) ddsd.lWidth = wPx;
    if (ddsd.lHeight == 0) ddsd.lHeight = hPx;
}

// The surface's device context: released by Release on the way through, and released
// quietly when a failing step leaves early.
class SurfaceDC {
public:
    explicit SurfaceDC(DirectDrawSurface7& surface) : surface_(surface), hdc_(surface.GetDC()) {}
    ~SurfaceDC() {
        if (!hdc_) return;
        try {
            surface_.ReleaseDC(hdc_);
        } catch (const com::Error&) {
            // Already failing; the surface goes with the failure.
        }
    }
    SurfaceDC(const SurfaceDC&) = delete;
    SurfaceDC& operator=(const SurfaceDC&) = delete;
    HDC get() const { return hdc_; }
    // The handle is cleared before ReleaseDC runs, so if that call throws, the destructor finds 0
    // and does not release a second time.
    void Release() { surface_.ReleaseDC(std::exchange(hdc_, 0)); }

private:
    DirectDrawSurface7& surface_;
    HDC hdc_;
};

// A memory device context, deleted again however the copy ends.
class MemoryDC {
public:
    MemoryDC() : hdc_(CreateCompatibleDC(0)) {
        if (!hdc_) com::Raise(com::E_OUTOFMEMORY, "CreateCompatibleDC failed");
    }
    ~MemoryDC() { DeleteDC(hdc_); }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC get() const { return hdc_; }

private:
    HDC hdc_;
};

// A picture's HIMETRIC size: a 32-bit integer, then single precision.
float HimetricOf(const com::Variant& picture, com::DISPID id) {
    return static_cast<float>(late::GetById(picture, id).ToI4());
}

}  // namespace

std::int32_t ScaleRounded(const com::Variant& box, const char* member, float value,
                          std::int16_t fromUnit, std::int16_t toUnit) {
    const com::Variant scaled =
        late::Call(box, member, {com::Variant(value), com::Variant(fromUnit), com::Variant(toUnit)});
    return scaled.ToI4();  // rounds halves to even
}

com::ComPtr<DirectDrawSurface7> CreateSurfaceFromSTDPicture(DirectDraw7& objDD,
                                                            const com::Variant& stdPictureRef,
                                                            DDSURFACEDESC2& ddsd,
                                                            const com::Variant& picConverter) {
    // The picture's members are read by dispatch id: 4 is the width, 5 the height and 0 the bitmap
    // handle. The converter box lends only its scale methods; at 96 pixels per inch, 2540 HIMETRIC
    // become 96 pixels.
    const std::int32_t wPx =
        ScaleRounded(picConverter, "ScaleX", HimetricOf(stdPictureRef, 4), kHimetric, kPixels);
    const std::int32_t hPx =
        ScaleRounded(picConverter, "ScaleY", HimetricOf(stdPictureRef, 5), kHimetric, kPixels);
    // Leaves before the description is touched; LoadWithDevice treats the empty result as a failed
    // load.
    if (wPx <= 0 || hPx <= 0) return {};  // an empty picture has nothing to copy
    CompleteDescription(ddsd, wPx, hPx);
    com::ComPtr<DirectDrawSurface7> surface = objDD.CreateSurface(ddsd);
    MemoryDC memory;
    const HGDIOBJ bitmap = late::GetById(stdPictureRef, 0).ToI4();
    SelectObject(memory.get(), bitmap);  // not examined: a picture that is no bitmap copies nothing
    {
        SurfaceDC target(*surface);
        StretchBlt(target.get(), 0, 0, ddsd.lWidth, ddsd.lHeight, memory.get(), 0, 0, wPx, hPx,
                   SRCCOPY);
        // Released explicitly so that a failure here reaches the caller; the destructor would
        // swallow it.
        target.Release();
    }
    return surface;
}

com::ComPtr<DirectDrawSurface7> CreateSurfaceFromPictureBox(DirectDraw7& objDD,
                                                            const com::Variant& PicBoxRef,
                                                            DDSURFACEDESC2& ddsd) {
    const com::Variant image = late::Get(PicBoxRef, "Image");
    // The box converts its own image's size, so no separate converter is needed.
    const std::int32_t wPx = ScaleRounded(
        PicBoxRef, "ScaleX", late::Get(image, "Width").ToR4(), kHimetric, kPixels);
    const std::int32_t hPx = ScaleRounded(
        PicBoxRef, "ScaleY", late::Get(image, "Height").ToR4(), kHimetric, kPixels);
    if (wPx <= 0 || hPx <= 0) return {};  // an empty box has nothing to copy
    CompleteDescription(ddsd, wPx, hPx);
    com::ComPtr<DirectDrawSurface7> surface = objDD.CreateSurface(ddsd);
    {
        SurfaceDC target(*surface);
        // This context belongs to the box and is only borrowed, so nothing here deletes it. If
        // reading it fails, target still releases the surface's context.
        const HDC box = late::Get(PicBoxRef, "hDC").ToI4();
        StretchBlt(target.get(), 0, 0, ddsd.lWidth, ddsd.lHeight, box, 0, 0, wPx, hPx, SRCCOPY);
        target.Release();
    }
    return surface;
}

}  // namespace orvo
