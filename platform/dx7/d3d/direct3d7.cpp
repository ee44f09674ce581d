/*
 * Creates the software device after checking the device name, the presence of a target and the
 * target's caps, in that order, each with its own error code.
 */
#include "dx7/d3d/direct3d7.h"

#include <string>

#include "dx7/d3d/device.h"
#include "dx7/ddraw/surface.h"
#include "dx7/fault.h"

com::ComPtr<Direct3DDevice7> Direct3D7::CreateDevice(std::string_view guid, DirectDrawSurface7* target) {
    constexpr std::string_view op = "Direct3D7.CreateDevice";
    dx7::CheckFault(faults::Fault::Direct3D7_CreateDevice);
    if (guid != "IID_IDirect3DHALDevice")
        dx7::Fail(op, D3DERR_INVALID_DEVICE,
                  "no device \"" + std::string(guid) + "\"; the only device is IID_IDirect3DHALDevice");
    // Must come before the caps check, which reads through the pointer.
    if (!target) dx7::Fail(op, DDERR_INVALIDPARAMS, "no render target surface");
    if (!(target->Caps() & DDSCAPS_3DDEVICE))
        dx7::Fail(op, DDERR_INVALIDCAPS, "the render target was not created with DDSCAPS_3DDEVICE");
    return com::ComPtr<Direct3DDevice7>(new Direct3DDevice7(target));
}
