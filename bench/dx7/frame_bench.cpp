// One frame of the viewer: 254 textured strips of the cylinder (radius 100, height 700) into
// a 640 x 480 back buffer, from a 2048 x 1024 X8R8G8B8 texture, with the viewer's projection
// and scene settings.
#include <benchmark/benchmark.h>

#include <memory>

#include "backend/backend.h"
#include "backend/headless/headless.h"
#include "dx7/cylinder.h"  // tests/dx7/cylinder.h
#include "dx7/dx7.h"

namespace {

struct Scene {
    com::ComPtr<DirectX7> dx = CreateDirectX7();
    com::ComPtr<DirectDraw7> dd = dx->DirectDrawCreate("");
    com::ComPtr<DirectDrawSurface7> back, texture;
    com::ComPtr<Direct3DDevice7> device;
    std::vector<dx7test::CylinderStrip> strips = dx7test::BuildCylinder(100, 700, 254);

    Scene() {
        DDSURFACEDESC2 d;
        d.lFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.ddsCaps.lCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        d.lWidth = 640;
        d.lHeight = 480;
        back = dd->CreateSurface(d);
        d.lFlags |= DDSD_PIXELFORMAT;
        d.ddpfPixelFormat = dx7::Describe(dx7::PixelFormat::X8R8G8B8);
        d.ddsCaps.lCaps = DDSCAPS_TEXTURE;
        d.lWidth = 2048;
        d.lHeight = 1024;
        texture = dd->CreateSurface(d);
        std::vector<std::uint32_t> row(2048);
        for (std::int32_t y = 0; y < 1024; ++y) {
            for (std::int32_t x = 0; x < 2048; ++x) row[std::size_t(x)] = std::uint32_t(x * 7 ^ y * 13) * 0x010203u;
            texture->WritePixels(RECT{0, y, 2048, y + 1}, row.data(), 2048);
        }
        device = dd->GetDirect3D()->CreateDevice("IID_IDirect3DHALDevice", back.get());
        device->SetViewport(D3DVIEWPORT7{0, 0, 640, 480, 0.01f, 1000000.0f});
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

    void Frame(float yaw, float pitch) {
        D3DMATRIX view, step;
        dx->RotateYMatrix(view, yaw);
        dx->RotateXMatrix(step, pitch);
        dx->MatrixMultiply(view, view, step);
        device->SetTransform(D3DTRANSFORMSTATE_VIEW, view);
        for (const auto& s : strips) device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, s.data(), 4, 0);
    }
};

void BM_CylinderFrame640x480(benchmark::State& state) {
    backend::Install(std::make_unique<backend::Headless>());
    Scene scene;
    float yaw = 0;
    for (auto _ : state) {
        scene.Frame(yaw, 0.2f);
        yaw += 0.01f;
        benchmark::DoNotOptimize(scene.back->Pixels().bits);
    }
    state.counters["pixels/s"] = benchmark::Counter(640.0 * 480, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CylinderFrame640x480)->Unit(benchmark::kMillisecond);

}  // namespace
