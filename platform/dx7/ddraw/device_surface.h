#pragma once
// What the 3D device alone needs of a surface beyond the platform's API: its pixels as they
// are (the device's own drawing not yet in them), the hook for the drawing it has pending for
// the surface, and the stamp of the contents. The surface's other users see none of it.
#include <cstdint>

#include "dx7/ddraw/pixel_view.h"
#include "dx7/ddraw/surface.h"

namespace dx7 {

class DeviceSurface {
public:
    explicit DeviceSurface(DirectDrawSurface7& surface) : s_(surface) {}

    // The pixels as they are, pending drawing not finished.
    PixelView PixelsAsTheyAre() const { return s_.PixelsAsTheyAre(); }
    // Pixels() for writing: pending drawing finished, the contents stamped anew.
    PixelView WritablePixels() { return s_.WritablePixels(); }

    // Whoever has drawing for the surface not yet in its pixels; Pixels() finishes it first.
    PendingDrawing* Pending() const { return s_.pending_; }
    void SetPending(PendingDrawing* pending) { s_.pending_ = pending; }

    // New after every write that may have changed the contents; new at every look for the
    // primary and while a device context is out, whose pixels change behind the surface.
    std::uint64_t ContentStamp() const { return s_.ContentStamp(); }
    // The device wrote the pixels: a new stamp, returned.
    std::uint64_t MarkWritten() { return s_.MarkWritten(); }

    // GDI draws on the pixels in place while a device context is out.
    bool HasDC() const { return s_.dc_ != nullptr; }

private:
    DirectDrawSurface7& s_;
};

}  // namespace dx7
