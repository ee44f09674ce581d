// Fault injection: a named operation made to fail raises before it does anything.
#include <functional>
#include <string>

#include "dx7_fixture.h"

namespace dx7test {
namespace {

class FaultTest : public Dx7Test {};

TEST_F(FaultTest, NamedOperationsFailWithAStatusAndChangeNothing) {
    dd->SetCooperativeLevel(0, DDSCL_NORMAL);
    auto back = Surface(4, 4, std::nullopt, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
    auto device = dd->GetDirect3D()->CreateDevice("IID_IDirect3DHALDevice", back.get());
    auto mouse = dx->DirectInputCreate()->CreateDevice("GUID_SysMouse");
    mouse->SetCommonDataFormat(DIFORMAT_MOUSE);
    DDSURFACEDESC2 desc;
    desc.lFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.lWidth = desc.lHeight = 2;
    RECT r{0, 0, 4, 4};
    struct Case {
        std::string name;
        std::function<void()> call;
        std::function<bool()> unchanged = [] { return true; };  // checked right after the failure
    };
    const Case cases[] = {
        {"DirectX7.New", [] { CreateDirectX7(); }},
        {"DirectX7.DirectDrawCreate", [&] { dx->DirectDrawCreate(""); }},
        {"DirectX7.DirectInputCreate", [&] { dx->DirectInputCreate(); }},
        {"DirectDraw7.CreateSurface", [&] { dd->CreateSurface(desc); }},
        {"DirectDraw7.GetDirect3D", [&] { dd->GetDirect3D(); }},
        {"Direct3D7.CreateDevice", [&] { dd->GetDirect3D()->CreateDevice("IID_IDirect3DHALDevice", back.get()); }},
        {"DirectDrawSurface7.Blt", [&] { back->Blt(r, back.get(), r, DDBLT_WAIT); }},
        {"DirectDrawSurface7.SetClipper", [&] { back->SetClipper(dd->CreateClipper(0).get()); },
         [&] { return back->Clipper() == nullptr; }},
        {"Direct3DDevice7.GetTextureFormatsEnum", [&] { device->GetTextureFormatsEnum(); }},
        {"Direct3DDevice7.SetRenderState", [&] { device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE); },
         [&] { return device->RenderState(D3DRENDERSTATE_CULLMODE) == D3DCULL_CCW; }},
        {"DirectInputDevice7.Acquire", [&] { mouse->Acquire(); }, [&] { return !mouse->IsAcquired(); }},
    };
    for (const auto& [name, call, unchanged] : cases) {
        backend::FailOperation(name);
        try {
            call();
            ADD_FAILURE() << name << " did not fail";
        } catch (const com::Error& e) {
            EXPECT_TRUE(com::Failed(e.hr())) << name;
            EXPECT_NE(e.description().find(name), std::string::npos) << e.description();
        }
        EXPECT_TRUE(unchanged()) << name;
        backend::ClearFailures();
        EXPECT_NO_THROW(call()) << name;
    }
}

}  // namespace
}  // namespace dx7test
