// Frames of the running viewer: one whole frame of the loop (mouse look, hover over the
// host's hotspots, 254 strips drawn, present) on a headless screen, and a snapshot copy.
#include <benchmark/benchmark.h>

#include "viewer_scene.h"

namespace {

using namespace orvo;

using Viewer = testing::ViewerScene;

void BM_Frame(benchmark::State& state) {
    Viewer viewer(static_cast<int>(state.range(0)));
    auto* headless = backend::CurrentHeadless();
    for (auto _ : state) {
        headless->InjectMouseMotion(3, 1);
        viewer.c().MainLoop(VARIANT_TRUE);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_FrameWithSnapshot(benchmark::State& state) {
    Viewer viewer(0);
    auto target = hosting::CreatePictureBox(viewer.form, 0, 0, 640 * 15, 480 * 15);
    for (auto _ : state) {
        com::Variant box{com::ComPtr<com::IDispatch>(target)};
        viewer.c().BltToPicBox(box);
        viewer.c().MainLoop(VARIANT_TRUE);
    }
}
BENCHMARK(BM_FrameWithSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The reload of a large panorama from a picture box: the texture made and filled.
void BM_TextureFromPictureBox(benchmark::State& state) {
    Viewer viewer(0);
    const auto w = static_cast<std::int32_t>(state.range(0));
    const auto h = w / 2;
    backend::Pixels pixels(w, h, 0x336699);
    auto box = hosting::CreatePictureBox(viewer.form, 0, 0, w * 15, h * 15);
    box->SetVisible(false);
    box->SetImagePixels(pixels);
    for (auto _ : state) {
        com::Variant v{com::ComPtr<com::IDispatch>(box)};
        benchmark::DoNotOptimize(viewer.c().LoadTextureFromPictureBox(com::Variant::ByRef(v)));
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{w} * h * 4);
}
BENCHMARK(BM_TextureFromPictureBox)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

}  // namespace
