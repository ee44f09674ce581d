/*
 * Checks what callers ask of the display driver and hands the making of surfaces, clippers and the
 * Direct3D object to those classes. The one state that matters between calls is the cooperative
 * level: it must be set before a primary surface can be made, while other surfaces do not need it.
 */
#include "dx7/ddraw/directdraw7.h"

#include <string>

#include "dx7/d3d/direct3d7.h"
#include "dx7/ddraw/clipper.h"
#include "dx7/ddraw/surface.h"
#include "dx7/ddraw/surface_request.h"
#include "dx7/fault.h"
#include "user32/user32.h"

void DirectDraw7::SetCooperativeLevel(std::int32_t hwnd, std::int32_t flags) {
    constexpr std::string_view op = "DirectDraw7.SetCooperativeLevel";
    dx7::CheckFault(faults::Fault::DirectDraw7_SetCooperativeLevel);
    if (flags != DDSCL_NORMAL)
        dx7::Fail(op, DDERR_INVALIDPARAMS,
                  "only DDSCL_NORMAL (windowed use) is supported, got " + std::to_string(flags));
    if (hwnd != 0 && !user32::IsWindow(hwnd))
        dx7::Fail(op, DDERR_INVALIDPARAMS, "window " + std::to_string(hwnd) + " does not exist");
    // Written only after both checks, so a rejected call leaves the earlier window and level in
    // force.
    hwnd_ = hwnd;
    cooperative_ = true;
}

com::ComPtr<DirectDrawSurface7> DirectDraw7::CreateSurface(DDSURFACEDESC2& desc) {
    constexpr std::string_view op = "DirectDraw7.CreateSurface";
    dx7::CheckFault(faults::Fault::DirectDraw7_CreateSurface);
    const dx7::SurfaceRequest r = dx7::ReadSurfaceRequest(desc, false, op);
    if (r.primary) {
        if (!cooperative_)
            dx7::Fail(op, DDERR_NOCOOPERATIVELEVELSET,
                      "set the cooperative level before creating the primary surface");
        // No size is passed on: the primary looks up the screen's size whenever its pixels are
        // asked for.
        return DirectDrawSurface7::MakePrimary(r.caps);
    }
    return DirectDrawSurface7::MakeOwned(r.width, r.height, r.format, r.caps, r.caps2);
}

com::ComPtr<DirectDrawClipper> DirectDraw7::CreateClipper(std::int32_t flags) {
    constexpr std::string_view op = "DirectDraw7.CreateClipper";
    dx7::CheckFault(faults::Fault::DirectDraw7_CreateClipper);
    if (flags != 0) dx7::Fail(op, DDERR_INVALIDPARAMS, "flags must be 0, got " + std::to_string(flags));
    // The new clipper has no window yet; until SetHWnd gives it one, Blt through it returns
    // DDERR_NOCLIPLIST.
    return com::Make<DirectDrawClipper>();
}

com::ComPtr<Direct3D7> DirectDraw7::GetDirect3D() {
    dx7::CheckFault(faults::Fault::DirectDraw7_GetDirect3D);
    return com::Make<Direct3D7>();
}
