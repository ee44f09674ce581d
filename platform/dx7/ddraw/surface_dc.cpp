// Device contexts of surfaces: GDI draws into a 32-bit copy of the surface, which flows back
// into the surface's own format when the context is released.
#include <algorithm>

#include "com/core/error.h"
#include "dx7/ddraw/surface.h"
#include "dx7/fault.h"
#include "dx7/status.h"
#include "gdi/gdi.h"

// A surface can go while its context is still out. The context is released here because it draws
// on the surface's rows or on the copy held in dc_, and both are destroyed right after this body.
DirectDrawSurface7::~DirectDrawSurface7() {
    if (dc_) gdi::ReleaseExternalDC(dc_->hdc);
}

namespace {

// Smallest rectangle around both. An empty one is skipped, since its corner would otherwise count:
// {0,0,0,0} with {10,10,20,20} gives {10,10,20,20}, not {0,0,20,20}.
RECT Union(const RECT& a, const RECT& b) {
    if (user32::IsEmpty(a)) return b;
    if (user32::IsEmpty(b)) return a;
    return RECT{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom)};
}

// The surface as 0x00RRGGBB pixels.
backend::Pixels CopyOf(const DirectDrawSurface7& surface) {
    backend::Pixels copy(surface.Width(), surface.Height());
    surface.ReadPixels(RECT{0, 0, copy.width, copy.height}, copy.data.data(), copy.width);
    // ReadPixels reports formats without alpha as opaque, so 0xFF102030 becomes 0x00102030 here.
    for (std::uint32_t& p : copy.data) p &= 0x00FFFFFF;
    return copy;
}

}  // namespace

std::int32_t DirectDrawSurface7::GetDC() {
    dx7::CheckFault(faults::Fault::DirectDrawSurface7_GetDC);
    if (dc_) com::Raise(DDERR_DCALREADYCREATED, "The surface already has a device context");
    auto dc = std::make_unique<DeviceContext>();
    const dx7::PixelView view = WritablePixels();
    // The row length goes to GDI in pixels, not bytes, so the pitch must divide by 4: 2560 bytes
    // are 640 pixels.
    if (!IsPrimary() && view.format == dx7::PixelFormat::X8R8G8B8 && view.pitch % 4 == 0) {
        // GDI writes 0x00RRGGBB, which is what these rows hold.
        dc->direct = true;
        dc->hdc = gdi::CreateDCForRows(reinterpret_cast<std::uint32_t*>(view.bits), view.width,
                                       view.height, view.pitch / 4, {});
        // dc_ is set only once a handle exists, so after this failure the surface still counts as
        // having no context and GetDC can be called again.
        if (!dc->hdc) com::Raise(DDERR_NODC, "No device context could be made for the surface");
        dc_ = std::move(dc);
        return dc_->hdc;
    }
    dc->copy = CopyOf(*this);
    DeviceContext* raw = dc.get();
    // The callback keeps a plain pointer because dc is moved into dc_ below. The move changes the
    // owner, not the object's address, so raw and its copy stay valid until the context is
    // destroyed.
    dc->hdc = gdi::CreateDCForPixels(&raw->copy, [raw](const RECT& changed) {
        raw->dirty = Union(raw->dirty, changed);
    });
    if (!dc->hdc) com::Raise(DDERR_NODC, "No device context could be made for the surface");
    dc_ = std::move(dc);
    return dc_->hdc;
}

void DirectDrawSurface7::ReleaseDC(std::int32_t hdc) {
    dx7::CheckFault(faults::Fault::DirectDrawSurface7_ReleaseDC);
    if (!dc_ || dc_->hdc != hdc)
        com::Raise(DDERR_INVALIDPARAMS, "Not a device context of this surface");
    // Taking the context out of dc_ first means the surface no longer has one, even if a later
    // step raises.
    std::unique_ptr<DeviceContext> dc = std::move(dc_);
    gdi::ReleaseExternalDC(dc->hdc);
    // Direct drawing bypasses the surface's own write methods. Without a new stamp, a repeated
    // blit to the primary could take the contents for unchanged and copy nothing.
    MarkWritten();  // GDI may have drawn
    if (dc->direct) return;
    const RECT bounds{0, 0, Width(), Height()};
    const RECT dirty = user32::Intersect(dc->dirty, bounds);
    if (user32::IsEmpty(dirty)) return;
    // Index of the first changed pixel in the copy: with width 640, Left 10 and Top 2 it is 2 *
    // 640 + 10 = 1290.
    const std::size_t offset = std::size_t(dirty.Top) * std::size_t(dc->copy.width) + std::size_t(dirty.Left);
    WritePixels(dirty, dc->copy.data.data() + offset, dc->copy.width);
}

void DirectDrawSurface7::BltToDC(std::int32_t hdc, RECT& sourceRect, RECT& destRect) {
    dx7::CheckFault(faults::Fault::DirectDrawSurface7_BltToDC);
    if (!gdi::IsDC(hdc)) com::Raise(DDERR_INVALIDPARAMS, "BltToDC needs a device context");
    const RECT bounds{0, 0, Width(), Height()};
    // A rectangle lies inside exactly when cutting it to the bounds leaves it as it was. On a 640
    // x 480 surface {600,0,700,10} is cut to {600,0,640,10}, so it is refused.
    if (user32::IsEmpty(sourceRect) || user32::Intersect(sourceRect, bounds) != sourceRect)
        com::Raise(DDERR_INVALIDRECT, "The source rectangle is not inside the surface");
    // 32-bit rows without alpha are what GDI reads: it copies from them in place (StretchBlt
    // writes the top byte as 0 whatever it reads). Other formats go through a 32-bit copy.
    const dx7::PixelView view = Pixels();
    // Declared outside the branch because the source context reads from it until it is released
    // after StretchBlt.
    backend::Pixels copy;
    HDC source = 0;
    if (!IsPrimary() && view.format == dx7::PixelFormat::X8R8G8B8 && view.pitch % 4 == 0) {
        source = gdi::CreateDCForRows(reinterpret_cast<std::uint32_t*>(view.bits), view.width,
                                      view.height, view.pitch / 4, {});
    } else {
        copy = CopyOf(*this);
        source = gdi::CreateDCForPixels(&copy, {});
    }
    if (!source) com::Raise(DDERR_NODC, "No device context could be made for the surface");
    const BOOL ok = StretchBlt(hdc, destRect.Left, destRect.Top, destRect.Right - destRect.Left,
                               destRect.Bottom - destRect.Top, source, sourceRect.Left,
                               sourceRect.Top, sourceRect.Right - sourceRect.Left,
                               sourceRect.Bottom - sourceRect.Top, SRCCOPY);
    // Released before the result is checked, so a failed copy does not leave the context behind.
    gdi::ReleaseExternalDC(source);
    if (!ok) com::Raise(DDERR_GENERIC, "The copy into the device context failed");
}
