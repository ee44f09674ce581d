// Frames of the running viewer: one whole frame of the loop (mouse look, hover over the
// host's hotspots, 254 strips drawn, present) on a headless screen, and a snapshot copy.
#include <benchmark/benchmark.h>

#include "backend/headless/headless.h"
#include "control/viewer/main_control_object.h"
#include "hosting/control_array.h"
#include "hosting/image_control.h"
#include "hosting/picture_box.h"
#include "user32/user32.h"

namespace {

using namespace orvo;

class Viewer {
public:
    explicit Viewer(int hotspots) {
        backend::Install(std::make_unique<backend::Headless>());
        form = user32::CreateWindow(0, 0, 0, 640, 480);
        object = com::Make<MainControlObject>();
        object->SetSite(form, RECT{0, 0, 640, 480});
        MainControl_ID6& c = object->control();
        c.Init(c.lMainHwnd);
        float r = 100, h = 700, z = 100;
        D3DVECTOR size{r, h, z};
        std::int32_t n = 254;
        c.BuildCylinder(size, n);
        c.InitMouseInput();
        c.LockMouse();
        // A 2048 x 1024 texture with a pattern.
        backend::Pixels pixels(2048, 1024);
        for (std::size_t i = 0; i < pixels.data.size(); ++i)
            pixels.data[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
        source = hosting::CreatePictureBox(form, 0, 0, 2048 * 15, 1024 * 15);
        source->SetVisible(false);
        source->SetImagePixels(pixels);
        com::Variant box{com::ComPtr<com::IDispatch>(source)};
        c.LoadTextureFromPictureBox(com::Variant::ByRef(box));
        // Hotspots spread over a 2048 x 1024 picture, none of them at the view centre.
        images = hosting::CreateControlArray();
        images->Add(com::ComPtr<com::IDispatch>(hosting::CreateImageControl(form, 0, 0, 15, 15)), 0);
        for (int i = 1; i <= hotspots; ++i)
            images->Add(com::ComPtr<com::IDispatch>(hosting::CreateImageControl(
                            form, 15000.0f + float(i) * 300, 3000, 200, 200)),
                        static_cast<std::int16_t>(i));
        com::Variant list{com::ComPtr<com::IDispatch>(images)};
        c.PassHotspotsReference(list);
        c.lPanoramaWidth = 2048 * 15;
        c.lPanoramaHeight = 1024 * 15;
    }
    ~Viewer() {
        object->CloseSite();
        object = nullptr;
        user32::DestroyWindow(form);
    }
    MainControl_ID6& c() { return object->control(); }

    HWND form = 0;
    com::ComPtr<MainControlObject> object;
    com::ComPtr<hosting::PictureBox> source;
    com::ComPtr<hosting::ControlArray> images;
};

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
