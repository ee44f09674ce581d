// The engine run: deferred start through the one-shot timer, a single-frame run, the run
// sequence itself, and the control's termination, which waits for a run under way to unwind.
#include "com/core/error.h"
#include "control/viewer/main_control.h"
#include "engine/busy_scope.h"
#include "hosting/msgbox.h"
#include "hosting/unhandled_error.h"
#include "render/mod_math.h"

namespace orvo {

void MainControl_ID6::timerStartEngine_Timer() {
    timerStartEngine->SetEnabled(false);
    // Belt and braces: StartEngine does not enable the timer while a run or a frame loop is
    // under way, and a tick must never start a second run whose opening CleanUp would
    // release the objects of the one below it.
    if (RunInProgress()) return;
    try {
        RunEngine(VARIANT_FALSE);
    } catch (const com::Error& e) {
        // An error leaving the timer event goes to the hosting runtime, as any event's does.
        hosting::ReportUnhandledError("MainControl_ID6.timerStartEngine_Timer", e);
    }
}

void MainControl_ID6::DoEngineSingleLoop() {
    RefuseWhileRunning("DoEngineSingleLoop");
    RunEngine(VARIANT_TRUE);
}

void MainControl_ID6::UserControl_Terminate() {
    if (RunInProgress()) {
        // The frame loop below still uses the rendering objects and may still read the
        // host's objects: stop it and release both when the run has unwound.
        EndNow = VARIANT_TRUE;
        cleanUpDeferred_ = true;
        return;
    }
    CleanUp();
    ReleaseHostReferences();
}

void MainControl_ID6::EndOfBusyScope() {
    if (RunInProgress() || !cleanUpDeferred_) return;
    cleanUpDeferred_ = false;
    CleanUp();
    ReleaseHostReferences();
}

void MainControl_ID6::RunEngine(VARIANT_BOOL bDoNotloop) {
    BusyScope scope(*this, &MainControl_ID6::runDepth_);

    CleanUp();
    DebugTrace("Line5");
    if (Init(lMainHwnd) == VARIANT_FALSE) {
        CleanUp();
        hosting::MsgBox("ERROR : Could not initialize DirectX!", hosting::vbCritical, "ERROR!");
        return;
    }
    DebugTrace("Line17");
    float radius = 100.0f;
    float height = static_cast<float>(lCylinderHeight);
    float depth = 100.0f;
    D3DVECTOR sceneSize = MakeVector(radius, height, depth);
    std::int32_t segments = 254;
    BuildCylinder(sceneSize, segments);
    DebugTrace("Line18");
    LockMouse();
    DebugTrace("Line19");
    InitMouseInput();
    DebugTrace("Line20");
    loopFromRun_ = true;
    MainLoop(bDoNotloop);
    DebugTrace("Line23");
    ReleaseMouseInput();
    DebugTrace("Line24");
    CleanUp();
    DebugTrace("Line25");
}

}  // namespace orvo
