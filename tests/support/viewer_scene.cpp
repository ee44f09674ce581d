/*
 * Builds the whole scene in the constructor and takes it down in the destructor. The back end
 * comes before the form and the form before siting; texture and hotspots are handed over last, to
 * a viewer already initialised.
 */
#include "viewer_scene.h"

#include "hosting/image_control.h"
#include "user32/user32.h"

namespace orvo::testing {

ViewerScene::ViewerScene(int hotspots) {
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
    // The multiplier is odd, so the low 24 bits differ for each of the 2^21 pixels; pixel 1
    // becomes 0x3779B1.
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
    // Positions are in twips: hotspot 1 starts at 15300, pixel 1020. The step of 300 exceeds the
    // width of 200, so neighbours never overlap.
    for (int i = 1; i <= hotspots; ++i)
        images->Add(com::ComPtr<com::IDispatch>(hosting::CreateImageControl(
                        form, 15000.0f + float(i) * 300, 3000, 200, 200)),
                    static_cast<std::int16_t>(i));
    com::Variant list{com::ComPtr<com::IDispatch>(images)};
    c.PassHotspotsReference(list);
    c.lPanoramaWidth = 2048 * 15;
    c.lPanoramaHeight = 1024 * 15;
}

ViewerScene::~ViewerScene() {
    // The viewer leaves its site while the form still exists; the picture box and images are
    // released only after this body.
    object->CloseSite();
    object = nullptr;
    user32::DestroyWindow(form);
}

}  // namespace orvo::testing
