// The copies of a frame: the present (back buffer onto the primary), a same-size and a
// stretched Blt between surfaces, and BltToDC into a memory device context; beside them a
// memcpy of the same frame, the floor a copy stands on.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "backend/headless/headless.h"
#include "dx7/dx7.h"
#include "gdi/gdi.h"

namespace {

struct Surfaces {
    com::ComPtr<DirectX7> dx;
    com::ComPtr<DirectDraw7> dd;
    com::ComPtr<DirectDrawSurface7> back, other, primary;
    std::int32_t w, h;

    Surfaces(std::int32_t width, std::int32_t height) : w(width), h(height) {
        backend::HeadlessOptions options;
        options.screenWidth = width;
        options.screenHeight = height;
        backend::Install(std::make_unique<backend::Headless>(options));
        dx = CreateDirectX7();
        dd = dx->DirectDrawCreate("");
        dd->SetCooperativeLevel(0, DDSCL_NORMAL);
        DDSURFACEDESC2 d;
        d.lFlags = DDSD_CAPS;
        d.ddsCaps.lCaps = DDSCAPS_PRIMARYSURFACE;
        primary = dd->CreateSurface(d);
        d.lFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.ddsCaps.lCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        d.ddpfPixelFormat = dx7::Describe(dx7::PixelFormat::X8R8G8B8);
        d.lWidth = w;
        d.lHeight = h;
        back = dd->CreateSurface(d);
        other = dd->CreateSurface(d);
        back->Fill(0xFF336699u);
    }
};

void PerPixel(benchmark::State& state, double pixels) {
    state.counters["time_per_pixel"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Present(benchmark::State& state) {
    Surfaces s(std::int32_t(state.range(0)), std::int32_t(state.range(1)));
    RECT dest{0, 0, s.w, s.h}, src{0, 0, s.w, s.h};
    for (auto _ : state)
        benchmark::DoNotOptimize(s.primary->Blt(dest, s.back.get(), src, DDBLT_WAIT));
    PerPixel(state, double(s.w) * s.h);
}
BENCHMARK(BM_Present)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_BltSameSize(benchmark::State& state) {
    Surfaces s(1280, 720);
    RECT dest{0, 0, s.w, s.h}, src{0, 0, s.w, s.h};
    for (auto _ : state)
        benchmark::DoNotOptimize(s.other->Blt(dest, s.back.get(), src, DDBLT_WAIT));
    PerPixel(state, double(s.w) * s.h);
}
BENCHMARK(BM_BltSameSize)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same into a destination one column in: rows copied one by one.
void BM_BltSameSizeRows(benchmark::State& state) {
    Surfaces s(1280, 720);
    RECT dest{1, 0, s.w, s.h}, src{0, 0, s.w - 1, s.h};
    for (auto _ : state)
        benchmark::DoNotOptimize(s.other->Blt(dest, s.back.get(), src, DDBLT_WAIT));
    PerPixel(state, double(s.w - 1) * s.h);
}
BENCHMARK(BM_BltSameSizeRows)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A quarter of the frame stretched over the whole of it.
void BM_BltStretched(benchmark::State& state) {
    Surfaces s(1280, 720);
    RECT dest{0, 0, s.w, s.h}, src{0, 0, s.w / 2, s.h / 2};
    for (auto _ : state)
        benchmark::DoNotOptimize(s.other->Blt(dest, s.back.get(), src, DDBLT_WAIT));
    PerPixel(state, double(s.w) * s.h);
}
BENCHMARK(BM_BltStretched)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The snapshot's copy step: the back buffer into a picture box's memory context, same size.
void BM_BltToDC(benchmark::State& state) {
    Surfaces s(1280, 720);
    const HDC mem = CreateCompatibleDC(0);
    const HBITMAP bitmap = gdi::CreateBitmapFromPixels(backend::Pixels(s.w, s.h));
    SelectObject(mem, bitmap);
    RECT src{0, 0, s.w, s.h}, dest{0, 0, s.w, s.h};
    for (auto _ : state) s.back->BltToDC(mem, src, dest);
    DeleteDC(mem);
    DeleteObject(bitmap);
    PerPixel(state, double(s.w) * s.h);
}
BENCHMARK(BM_BltToDC)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MemcpyFrame(benchmark::State& state) {
    const auto n = std::size_t(state.range(0)) * std::size_t(state.range(1));
    std::vector<std::uint32_t> from(n, 0x336699u), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    PerPixel(state, double(n));
}
BENCHMARK(BM_MemcpyFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
