#pragma once
// Direct3D7: makes the device. The one device is a software rasterizer that stands in for
// the hardware (HAL) device.
#include <string_view>

#include "com/core/unknown.h"
#include "dx7/export.h"
#include "dx7/object.h"

class DirectDrawSurface7;
class Direct3DDevice7;

class ORVO_DX7_API Direct3D7 final : public dx7::DxObject<Direct3D7> {
public:
    static constexpr com::IID iid{0x5D0A7C01, 0x3B6E, 0x4F21, {0x9A, 0x11, 0x7C, 0x0D, 0x70, 0x01, 0x00, 0x10}};

    // guid must be "IID_IDirect3DHALDevice" (other devices: D3DERR_INVALID_DEVICE); target a
    // surface created with DDSCAPS_3DDEVICE (else DDERR_INVALIDCAPS).
    com::ComPtr<Direct3DDevice7> CreateDevice(std::string_view guid, DirectDrawSurface7* target);
};
