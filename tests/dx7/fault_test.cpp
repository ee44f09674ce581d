// Fault injection: a named operation made to fail raises before it does anything.
#include <functional>
#include <string>

#include "dx7_fixture.h"

namespace dx7test {
namespace {

class FaultTest : public Dx7Test {};

// Each row is called twice. With its fault armed the call must raise and leave the checked state
// alone; with the fault cleared the same call must succeed, which shows that the arguments were
// good and the fault alone caused the failure.
TEST_F(FaultTest, NamedOperationsFailWithAStatusAndChangeNothing) {
    dd->SetCooperativeLevel(0, DDSCL_NORMAL);
    // DDSCAPS_3DDEVICE lets this surface be the render target of the device created next.
    auto back = Surface(4, 4, std::nullopt, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
    auto device = dd->GetDirect3D()->CreateDevice("IID_IDirect3DHALDevice", back.get());
    auto mouse = dx->DirectInputCreate()->CreateDevice("GUID_SysMouse");
    // Acquire fails with DIERR_INVALIDPARAM until a data format is set, and the Acquire row needs
    // its second call to succeed.
    mouse->SetCommonDataFormat(DIFORMAT_MOUSE);
    DDSURFACEDESC2 desc;
    desc.lFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.lWidth = desc.lHeight = 2;
    RECT r{0, 0, 4, 4};
    struct Case {
        faults::Fault fault;
        std::function<void()> call;
        // The default lets a row leave out the check when it has no state to compare.
        std::function<bool()> unchanged = [] { return true; };  // checked right after the failure
    };
    // The lambdas capture the locals above by reference, and the successful second calls leave
    // their effects behind: afterwards a clipper is attached, culling is off and the mouse is
    // acquired. Each state check therefore holds only up to its own row's second call, and the Blt
    // row runs before any clipper is attached. A new row that touches the same state must allow
    // for this.
    const Case cases[] = {
        {faults::Fault::DirectX7_New, [] { CreateDirectX7(); }},
        {faults::Fault::DirectX7_DirectDrawCreate, [&] { dx->DirectDrawCreate(""); }},
        {faults::Fault::DirectX7_DirectInputCreate, [&] { dx->DirectInputCreate(); }},
        {faults::Fault::DirectDraw7_CreateSurface, [&] { dd->CreateSurface(desc); }},
        {faults::Fault::DirectDraw7_GetDirect3D, [&] { dd->GetDirect3D(); }},
        {faults::Fault::Direct3D7_CreateDevice,
         [&] { dd->GetDirect3D()->CreateDevice("IID_IDirect3DHALDevice", back.get()); }},
        {faults::Fault::DirectDrawSurface7_Blt, [&] { back->Blt(r, back.get(), r, DDBLT_WAIT); }},
        {faults::Fault::DirectDrawSurface7_SetClipper,
         [&] { back->SetClipper(dd->CreateClipper(0).get()); },
         [&] { return back->Clipper() == nullptr; }},
        {faults::Fault::Direct3DDevice7_GetTextureFormatsEnum,
         [&] { device->GetTextureFormatsEnum(); }},
        {faults::Fault::Direct3DDevice7_SetRenderState,
         [&] { device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE); },
         [&] { return device->RenderState(D3DRENDERSTATE_CULLMODE) == D3DCULL_CCW; }},
        {faults::Fault::DirectInputDevice7_Acquire, [&] { mouse->Acquire(); },
         [&] { return !mouse->IsAcquired(); }},
    };
    for (const auto& [fault, call, unchanged] : cases) {
        const std::string name(faults::Name(fault));
        faults::Inject(fault);
        try {
            call();
            // Records the failure without leaving the loop, so the fault is still cleared and the
            // remaining rows still run.
            ADD_FAILURE() << name << " did not fail";
        } catch (const com::Error& e) {
            EXPECT_TRUE(com::Failed(e.hr())) << name;
            // The description has to contain the fault's name, which tells an injected failure
            // from a genuine one.
            EXPECT_NE(e.description().find(name), std::string::npos) << e.description();
        }
        // Has to come before the second call, which does change the state: SetRenderState, for
        // example, then turns D3DCULL_CCW into D3DCULL_NONE.
        EXPECT_TRUE(unchanged()) << name;
        faults::ClearAll();
        EXPECT_NO_THROW(call()) << name;
    }
}

// Scripts name faults by text: every name leads back to its fault, and no two share one.
TEST(FaultNames, EachNameIsOneFault) {
    // Relies on the enumerators running from 0 to kFaultCount - 1 without gaps. If two faults
    // shared a name, FromName could return only one of them and the comparison would fail for the
    // other.
    for (std::size_t i = 0; i < faults::kFaultCount; ++i) {
        const auto fault = static_cast<faults::Fault>(i);
        EXPECT_EQ(faults::FromName(faults::Name(fault)), fault) << faults::Name(fault);
    }
    // The lookup needs the whole name in its exact case: one letter short, all lower case and
    // empty text each find nothing.
    EXPECT_EQ(faults::FromName("Direct3D7.CreateDevic"), std::nullopt);
    EXPECT_EQ(faults::FromName("direct3d7.createdevice"), std::nullopt);
    EXPECT_EQ(faults::FromName(""), std::nullopt);
}

TEST(FaultNames, ArmedUntilCleared) {
    faults::ClearAll();
    {
        // The inner block ends the guard's life before the next check, which shows that its
        // destructor disarms the fault.
        const faults::ScopedFault scoped(faults::Fault::DirectInputDevice7_GetDeviceStateMouse);
        EXPECT_TRUE(faults::Armed(faults::Fault::DirectInputDevice7_GetDeviceStateMouse));
        EXPECT_FALSE(faults::Armed(faults::Fault::DirectX7_New));
    }
    EXPECT_FALSE(faults::Armed(faults::Fault::DirectInputDevice7_GetDeviceStateMouse));
    faults::Inject(faults::Fault::DirectX7_New);
    faults::Inject(faults::Fault::DirectInput7_CreateDevice);
    // Clear disarms just the named fault; the other one stays armed until ClearAll.
    faults::Clear(faults::Fault::DirectX7_New);
    EXPECT_FALSE(faults::Armed(faults::Fault::DirectX7_New));
    EXPECT_TRUE(faults::Armed(faults::Fault::DirectInput7_CreateDevice));
    faults::ClearAll();
    EXPECT_FALSE(faults::Armed(faults::Fault::DirectInput7_CreateDevice));
}

}  // namespace
}  // namespace dx7test
