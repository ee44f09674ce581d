#pragma once
// DirectDrawSurface7: a rectangle of pixels in one of the supported formats. The primary
// surface is the back end's screen itself; every other surface owns its pixels.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "backend/backend.h"
#include "com/core/unknown.h"
#include "dx7/ddraw/clipper.h"
#include "dx7/ddraw/pixel_view.h"
#include "dx7/export.h"
#include "dx7/object.h"
#include "dx7/types.h"

namespace dx7 {
// Drawing recorded for a surface but not yet in its pixels: a 3D device's pending draws.
class PendingDrawing {
public:
    virtual void Finish() = 0;

protected:
    ~PendingDrawing() = default;
};
class DeviceSurface;
}  // namespace dx7

class ORVO_DX7_API DirectDrawSurface7 final : public dx7::DxObject<DirectDrawSurface7> {
public:
    ~DirectDrawSurface7() override;
    static constexpr com::IID iid{0x5D0A7C01, 0x3B6E, 0x4F21, {0x9A, 0x11, 0x7C, 0x0D, 0x70, 0x01, 0x00, 0x04}};

    // Made by DirectDraw7::CreateSurface. Owned pixels start zero (black, transparent).
    // Raises DDERR_OUTOFMEMORY when the pixels cannot be had.
    static com::ComPtr<DirectDrawSurface7> MakePrimary(std::int32_t caps);
    static com::ComPtr<DirectDrawSurface7> MakeOwned(std::int32_t width, std::int32_t height,
                                                     dx7::PixelFormat format, std::int32_t caps,
                                                     std::int32_t caps2);

    // nullptr detaches. Only the primary surface clips by its clipper.
    void SetClipper(DirectDrawClipper* clipper);

    // Copies sourceRect of source into dest, stretched to nearest pixels (see dx7/ddraw/blt.h
    // for the mapping) and converted to this surface's format. flags: 0 or DDBLT_WAIT (every
    // blit is done on return).
    //
    // Returns DD_OK, or as a status without raising: DDERR_INVALIDRECT for an empty or
    // inverted rectangle or a source rectangle reaching outside the source; DDERR_NOCLIPLIST
    // for a primary whose clipper has no window. A destination reaching outside the surface
    // (or, on the primary, outside the clipper window's visible part) is cut to the part
    // inside. Raises for a missing source, unsupported flags, or an injected fault.
    // Every accepted blit onto the primary reports the cut destination rectangle to the
    // back end as presented, once, also when nothing of it was visible (an empty RECT).
    std::int32_t Blt(RECT& dest, DirectDrawSurface7* source, RECT& sourceRect, std::int32_t flags);

    // A GDI device context over the surface's pixels. An X8R8G8B8 surface is drawn on in
    // place; other formats through a 32-bit copy that flows back into the surface at ReleaseDC
    // (only the part drawing changed). One DC at a time:
    // DDERR_DCALREADYCREATED for a second GetDC before ReleaseDC.
    std::int32_t GetDC();
    void ReleaseDC(std::int32_t hdc);
    // Stretched copy of sourceRect into a device context's destRect (GDI's nearest pixel).
    void BltToDC(std::int32_t hdc, RECT& sourceRect, RECT& destRect);

    // Size, pitch, capabilities and pixel format (flags CAPS|HEIGHT|WIDTH|PITCH|PIXELFORMAT).
    void GetSurfaceDesc(DDSURFACEDESC2& desc);

    // ---- For the stand-in's own use (tests, GDI, snapshots, the 3D device) ----
    std::int32_t Width() const;
    std::int32_t Height() const;
    dx7::PixelFormat Format() const { return format_; }
    std::int32_t Caps() const { return caps_; }
    std::int32_t Caps2() const { return caps2_; }
    bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
    DirectDrawClipper* Clipper() const { return clipper_.get(); }

    // The pixels as rows of bytes, with any drawing pending for the surface finished first;
    // valid until the surface goes or the screen is replaced.
    dx7::PixelView Pixels() const;

    // Pixels as 0xAARRGGBB (formats without alpha read opaque). Outside the surface:
    // DDERR_INVALIDPARAMS / DDERR_INVALIDRECT.
    std::uint32_t GetPixel(std::int32_t x, std::int32_t y) const;
    void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t argb);
    // area must lie inside the surface; rows of `pitch` pixels in the caller's memory.
    void ReadPixels(const RECT& area, std::uint32_t* argb, std::int64_t pitch) const;
    void WritePixels(const RECT& area, const std::uint32_t* argb, std::int64_t pitch);
    void Fill(std::uint32_t argb);

private:
    // The 3D device's hold on the surface's insides: dx7/ddraw/device_surface.h.
    friend class dx7::DeviceSurface;

    DirectDrawSurface7(dx7::PixelFormat format, std::int32_t caps, std::int32_t caps2);
    // The pixels as they are, pending drawing not finished.
    dx7::PixelView PixelsAsTheyAre() const;
    // The same as Pixels, for writing: the contents get a new stamp.
    dx7::PixelView WritablePixels();
    // A stamp of the contents, new after every write that may have changed them. The primary's
    // and those of a surface with a device context out change behind the surface's back:
    // their stamp is new at every look.
    std::uint64_t ContentStamp() const;
    // Gives the contents a new stamp and returns it.
    std::uint64_t MarkWritten();
    void CheckArea(const RECT& area, const char* operation) const;

    dx7::PixelFormat format_;
    std::int32_t caps_;
    std::int32_t caps2_;
    // Owned surfaces only; the primary's pixels are the screen's.
    std::int32_t width_ = 0, height_ = 0;
    std::int64_t pitch_ = 0;  // a multiple of 4 bytes
    // Bytes of the rows, kept in 32-bit words so that 32-bit pixels can also be written as words.
    // Zeroed rows from the system: see MakeOwned.
    struct FreeWords {
        std::size_t mappedBytes;  // 0: from calloc
        void operator()(std::uint32_t* p) const;
    };
    using Words = std::unique_ptr<std::uint32_t[], FreeWords>;
    static Words AllocateWords(std::size_t count);
    Words words_;
    com::ComPtr<DirectDrawClipper> clipper_;
    // The device context handed out by GetDC: over the surface's own rows when they are
    // 32-bit pixels without alpha, else over a 32-bit copy that flows back at ReleaseDC.
    struct DeviceContext {
        bool direct = false;
        backend::Pixels copy;
        std::int32_t hdc = 0;
        RECT dirty{};  // the part GDI changed
    };
    std::unique_ptr<DeviceContext> dc_;
    dx7::PendingDrawing* pending_ = nullptr;  // whoever still has drawing to put here
    std::uint64_t stamp_;                     // see ContentStamp
    // The primary's last blit, as it left source, surface and screen: the same blit again
    // while none of them changed finds its pixels still on the screen and copies nothing.
    struct LastBlit {
        std::uint64_t sourceStamp = 0, stamp = 0, screenStamp = 0;
        RECT dest{}, sourceRect{}, visible{};
        const std::uint8_t* screenBits = nullptr;
        std::int32_t screenWidth = 0, screenHeight = 0;
        bool operator==(const LastBlit&) const = default;
    };
    std::optional<LastBlit> lastBlit_;
};

namespace dx7 {
// Largest surface this stand-in makes: beyond it creation fails with DDERR_OUTOFMEMORY.
constexpr std::int32_t kMaxSurfaceSide = 1 << 20;
constexpr std::int64_t kMaxSurfaceBytes = std::int64_t{1} << 30;
}  // namespace dx7
