// Init and CleanUp: everything the engine renders with, created and released in a fixed
// order.
#include <limits>

#include "com/core/error.h"
#include "control/viewer/main_control.h"
#include "hosting/msgbox.h"

namespace orvo {

namespace {


// Init goes on after a failing step: the step is abandoned at the failing call, the failure
// is recorded, and the "if clean" progress messages stop from then on.
class ContinueOnFailure {
public:
    template <class F>
    void Step(F&& body) {
        try {
            body();
        } catch (const com::Error&) {
            clean_ = false;
        }
    }
    bool Clean() const { return clean_; }

private:
    bool clean_ = true;
};

}  // namespace

VARIANT_BOOL MainControl_ID6::Init(std::int32_t lHwnd) {
    ContinueOnFailure run;
    auto traceIfClean = [&](std::string_view text) {
        if (run.Clean()) DebugTrace(text);
    };
    DDSURFACEDESC2 desc{};

    traceIfClean("Init Loaded");
    DebugTrace("Line6");

    run.Step([&] { objDD = DX().DirectDrawCreate(""); });
    traceIfClean("DirectDraw Created");
    DebugTrace("Line7");

    run.Step([&] { Use(objDD).SetCooperativeLevel(lHwnd, DDSCL_NORMAL); });
    traceIfClean("CooperativeLevel Set");
    DebugTrace("Line8");

    run.Step([&] {
        desc.lFlags = DDSD_CAPS;
        desc.ddsCaps.lCaps = DDSCAPS_PRIMARYSURFACE;
        ddsPrimary = Use(objDD).CreateSurface(desc);
    });
    traceIfClean("Primary Surface Created");
    DebugTrace("Line9");

    // The same description, not cleared: no pixel format and no memory placement, so the
    // back buffer takes the display's format.
    run.Step([&] {
        desc.lFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        desc.ddsCaps.lCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    });

    run.Step([&] {
        objClipper = Use(objDD).CreateClipper(0);
        Use(objClipper).SetHWnd(lHwnd);
        Use(ddsPrimary).SetClipper(objClipper.get());
    });
    DebugTrace("Line10");

    run.Step([&] {
        DX().GetWindowRect(lHwnd, rWindow);
        desc.lWidth = CheckedDifference(rWindow.Right, rWindow.Left);
        desc.lHeight = CheckedDifference(rWindow.Bottom, rWindow.Top);
        ddsBackBuffer = Use(objDD).CreateSurface(desc);
    });
    traceIfClean("BackBuffer Created");
    DebugTrace("Line11");

    run.Step([&] {
        rBackBuffer = RECT{0, 0, desc.lWidth, desc.lHeight};
    });

    run.Step([&] {
        objD3D = Use(objDD).GetDirect3D();
        objD3DDevice = Use(objD3D).CreateDevice("IID_IDirect3DHALDevice", ddsBackBuffer.get());
    });
    traceIfClean("D3Ddev Created");
    DebugTrace("Line12");

    run.Step([&] {
        D3DVIEWPORT7 vp{};
        vp.lX = 0;
        vp.lY = 0;
        vp.lWidth = CheckedDifference(rWindow.Right, rWindow.Left);
        vp.lHeight = CheckedDifference(rWindow.Bottom, rWindow.Top);
        vp.minz = 0.01f;
        vp.maxz = 1000000.0f;
        udtViewport = vp;
        Use(objD3DDevice).SetViewport(udtViewport);
    });
    DebugTrace("Line13");

    run.Step([&] { SetupProjection(); });
    DebugTrace("Line14");

    run.Step([&] { SetupMaterial(); });
    DebugTrace("Line15");

    run.Step([&] { SetupRenderStates(); });

    traceIfClean("Settings Complete");
    DebugTrace("Line16");

    return run.Clean() ? VARIANT_TRUE : VARIANT_FALSE;
}

void MainControl_ID6::CleanUp() {
    try {
        DebugTrace("Line1");
        ReleaseMouseInput();
        DebugTrace("Line2");
        // The texture and the clipper go after the DirectDraw and root objects.
        objD3DDevice = nullptr;
        objD3D = nullptr;
        ddsBackBuffer = nullptr;
        ddsPrimary = nullptr;
        objDD = nullptr;
        objDX = nullptr;
        ddsTexture = nullptr;
        objClipper = nullptr;
        DebugTrace("Line3");
        aCylinderStrips.assign(1, CylinderStrip{});
        DebugTrace("Line4");
    } catch (const com::Error&) {
        hosting::MsgBox("ERROR: Unable To Clean Up.", hosting::vbCritical, "ERROR!");
    }
}

}  // namespace orvo
