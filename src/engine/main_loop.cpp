// The frame loop: one frame after another until EndNow, yielding to the host between frames.
#include <utility>
#include "com/core/error.h"

#include "control/viewer/main_control.h"
#include "engine/busy_scope.h"
#include "hosting/message_loop.h"

namespace orvo {

namespace {
constexpr double kRadiansPerCount = 0.002;
}  // namespace

// The mouse reading of a mouse-look frame. A device given up while the cursor is captured
// (by PauseComponent, or by a texture load while paused) reads as no motion, so the view
// holds still and the loop goes on instead of ending with a failure.
void MainControl_ID6::ReadMouse() {
    try {
        Use(objDIMouse).GetDeviceStateMouse(udtMouseState);
    } catch (const com::Error& e) {
        if (e.hr() != DIERR_NOTACQUIRED) throw;
        udtMouseState = DIMOUSESTATE{};
    }
}

void MainControl_ID6::MainLoop(VARIANT_BOOL bDoNotloop) {
    // Only the run sequence enters a frame loop while a run is under way; a host's own call
    // then, or inside another loop's yield, would draw with objects the code below it owns.
    if (!std::exchange(loopFromRun_, false)) RefuseWhileRunning("MainLoop");
    BusyScope scope(*this, &MainControl_ID6::loopDepth_);
    for (;;) {
        bEngineRunning = VARIANT_TRUE;

        // Still frame (cursor free, or a texture or angle request pending): arrow pointer,
        // no mouse reading. Otherwise the mouse turns the view.
        if (bMouseLocked != VARIANT_TRUE || bTextureReloadPending != 0 ||
            lRequestedAnglePlusOne != 0) {
            picMain->SetMousePointer(1);
        } else {
            ReadMouse();
            D3DVECTOR change{static_cast<float>(udtMouseState.lY * kRadiansPerCount),
                             static_cast<float>(udtMouseState.lX * kRadiansPerCount), 0.0f};
            UpdateView(change);
            HoverStep();
        }

        if (bTextureReloadPending == VARIANT_TRUE) TextureReloadStep();

        // Host code that ran inside this frame (late-bound hotspot members, the reload's
        // modal box) may have closed the control: its windows are gone, so the frame ends
        // here and the run unwinds to release what it used.
        if (Terminated()) break;

        if (lRequestedAnglePlusOne > 0) {
            DebugTrace("Line22");
            SetViewAngle(lRequestedAnglePlusOne - 1);
            lRequestedAnglePlusOne = 0;
        } else if (lRequestedAnglePlusOne < 0) {
            // A heading below -1 degrees: the same heading turned into 0 .. 359.
            DebugTrace("Line22");
            const std::int64_t degrees = std::int64_t{lRequestedAnglePlusOne} - 1;
            SetViewAngle(static_cast<std::int32_t>(((degrees % 360) + 360) % 360));
            lRequestedAnglePlusOne = 0;
        }

        DrawCylinder();

        DX().GetWindowRect(lMainHwnd, rWindow);

        CopyStep();

        // The status of the present is not examined.
        (void)Use(ddsPrimary).Blt(rWindow, ddsBackBuffer.get(), rBackBuffer, DDBLT_WAIT);

        if (bDoNotloop == VARIANT_TRUE) break;
        hosting::DoEvents();
        if (EndNow == VARIANT_TRUE) break;
    }
    bEngineRunning = VARIANT_FALSE;
}

}  // namespace orvo
