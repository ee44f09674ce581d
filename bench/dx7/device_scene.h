#pragma once
// The viewer's scene on the software device, as the device benchmarks draw it: 254 textured
// strips of the cylinder (radius 100, height 700) with the viewer's projection and scene
// settings, into an X8R8G8B8 target, from an X8R8G8B8 texture of a given size.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "cylinder.h"
#include "dx7/dx7.h"

namespace dx7bench {

inline com::ComPtr<DirectDrawSurface7> MakeSurface(DirectDraw7& dd, std::int32_t w, std::int32_t h,
                                                   std::int32_t caps) {
    DDSURFACEDESC2 d;
    d.lFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.ddsCaps.lCaps = caps;
    d.ddpfPixelFormat = dx7::Describe(dx7::PixelFormat::X8R8G8B8);
    d.lWidth = w;
    d.lHeight = h;
    return dd.CreateSurface(d);
}

struct Scene {
    com::ComPtr<DirectX7> dx = CreateDirectX7();
    com::ComPtr<DirectDraw7> dd = dx->DirectDrawCreate("");
    com::ComPtr<DirectDrawSurface7> back, texture;
    com::ComPtr<Direct3DDevice7> device;
    std::vector<dx7test::CylinderStrip> strips = dx7test::BuildCylinder(100, 700, 254);

    // texel(x, y) gives each texel's value; by default a pattern that changes everywhere.
    using TexelFn = std::function<std::uint32_t(std::int32_t x, std::int32_t y)>;
    Scene(std::int32_t w, std::int32_t h, std::int32_t texW, std::int32_t texH,
          const TexelFn& texel = Pattern) {
        back = MakeSurface(*dd, w, h, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        texture = MakeSurface(*dd, texW, texH, DDSCAPS_TEXTURE);
        std::vector<std::uint32_t> row(static_cast<std::size_t>(texW));
        for (std::int32_t y = 0; y < texH; ++y) {
            for (std::int32_t x = 0; x < texW; ++x) row[std::size_t(x)] = texel(x, y);
            texture->WritePixels(RECT{0, y, texW, y + 1}, row.data(), texW);
        }
        device = dd->GetDirect3D()->CreateDevice("IID_IDirect3DHALDevice", back.get());
        device->SetViewport(D3DVIEWPORT7{0, 0, w, h, 0.01f, 1000000.0f});
        D3DMATRIX p;
        dx->ProjectionMatrix(p, 0.01f, 100000.0f, 3.141592f / 3);
        p.rc11 = p.rc11 * 480 / 640;
        device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, p);
        D3DMATERIAL7 m;
        m.ambient = m.diffuse = D3DCOLORVALUE{1, 1, 1, 1};
        device->SetMaterial(m);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRENDERSTATE_AMBIENT, dx->CreateColorRGBA(1, 1, 1, 1));
        device->SetTexture(0, texture.get());
    }

    static std::uint32_t Pattern(std::int32_t x, std::int32_t y) {
        return std::uint32_t(x * 7 ^ y * 13) * 0x010203u;
    }

    // The 254 draws, rasterized to the end.
    void Frame(float yaw, float pitch) {
        D3DMATRIX view, step;
        dx->RotateYMatrix(view, yaw);
        dx->RotateXMatrix(step, pitch);
        dx->MatrixMultiply(view, view, step);
        device->SetTransform(D3DTRANSFORMSTATE_VIEW, view);
        for (const auto& s : strips)
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, s.data(), 4, 0);
        device->Finish();
    }
};

inline int AllThreads() { return int(std::max(1u, std::thread::hardware_concurrency())); }

}  // namespace dx7bench
