#pragma once
// DirectDraw7: the default display driver in windowed (normal) cooperation. Makes surfaces,
// clippers and the Direct3D object.
#include <cstdint>
#include <string_view>

#include "com/core/unknown.h"
#include "dx7/export.h"
#include "dx7/object.h"
#include "dx7/types.h"

class DirectDrawSurface7;
class DirectDrawClipper;
class Direct3D7;

class ORVO_DX7_API DirectDraw7 final : public dx7::DxObject<DirectDraw7> {
public:
    static constexpr com::IID iid{0x5D0A7C01, 0x3B6E, 0x4F21, {0x9A, 0x11, 0x7C, 0x0D, 0x70, 0x01, 0x00, 0x02}};

    // Only DDSCL_NORMAL (windowed use); hwnd is 0 or an existing window.
    void SetCooperativeLevel(std::int32_t hwnd, std::int32_t flags);
    std::int32_t CooperativeWindow() const { return hwnd_; }

    // DDSCAPS_PRIMARYSURFACE (needs the cooperative level; no size or format may be given)
    // gives the screen, X8R8G8B8 at the screen's size. Any other surface needs DDSD_WIDTH and
    // DDSD_HEIGHT, both positive (else DDERR_INVALIDPARAMS), and takes the display's format
    // X8R8G8B8 unless DDSD_PIXELFORMAT asks for one of X8R8G8B8, A8R8G8B8, R5G6B5, X1R5G5B5,
    // A1R5G5B5, A4R4G4B4 (else DDERR_INVALIDPIXELFORMAT). Too large: DDERR_OUTOFMEMORY.
    // Without DDSD_CAPS the surface is off-screen plain. desc is not changed.
    com::ComPtr<DirectDrawSurface7> CreateSurface(DDSURFACEDESC2& desc);

    // A surface holding the picture in the file at path. A width or height of 0 (or not
    // flagged) takes the picture's own; otherwise the picture is stretched to it (nearest
    // pixel). Capabilities and format as for CreateSurface. desc receives the surface's
    // width and height (with DDSD_WIDTH | DDSD_HEIGHT added to its flags). Reads BMP, PNG,
    // JPEG, ICO and CUR. A file that cannot be read: DDERR_NOTFOUND; one that is not a
    // picture, or a corrupt one: DDERR_GENERIC.
    com::ComPtr<DirectDrawSurface7> CreateSurfaceFromFile(std::string_view path, DDSURFACEDESC2& desc);

    // flags must be 0.
    com::ComPtr<DirectDrawClipper> CreateClipper(std::int32_t flags);
    com::ComPtr<Direct3D7> GetDirect3D();

private:
    std::int32_t hwnd_ = 0;
    bool cooperative_ = false;
};
