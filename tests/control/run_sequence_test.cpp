// The engine run: its order of steps and trace markers, its starts and stops, its failures,
// and what a host may call while it runs.
#include <algorithm>
#include <chrono>

#include "frame_hook_fixture.h"
#include "hosting/message_loop.h"
#include "pump.h"

namespace orvo::testing {
namespace {

using Trace = std::vector<std::string>;

// The markers of one clean-up. A complete run traces them twice, before Line5 and again just
// before Line25.
const Trace kCleanUp = {"Line1", "Line2", "Line3", "Line4"};

// Appends the parts in argument order, so an expected trace can be spelt out of named stretches
// such as kCleanUp.
Trace Join(std::initializer_list<Trace> parts) {
    Trace all;
    for (const Trace& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Drives a sited viewer and judges it by what it leaves behind: the markers in trace, the number
// of frames, and the engine's members. A test sets onFrame to act from inside a frame, with frames
// numbered from 1, then starts a run and checks the state once it has ended.
class RunSequenceTest : public FrameHookTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // The view is 320 by 240 with its corner at (100, 50), so its centre pixel is (100 + 160,
        // 50 + 120) = (260, 170), the clip the single-loop test expects.
        Site(320, 240, 100, 50);
        HookFrames();
    }
    // One object still held is enough to make this false, so it also catches a partial release.
    bool AllObjectsReleased() {
        return !c().objDX && !c().objDD && !c().ddsPrimary && !c().ddsBackBuffer && !c().objD3D &&
               !c().objD3DDevice && !c().objClipper && !c().objDI && !c().objDIMouse;
    }
    // Starts a timer-started run and pumps until it has ended.
    void RunUntilStopped() {
        ASSERT_EQ(viewer->StartEngine(), com::S_OK);
        EXPECT_EQ(frames, 0);  // the run starts in the timer's tick, not in the call
        // Line25 marks a run's normal end. A second Line5 means another run has begun; waiting for
        // that too lets the caller's count of Line5 fail instead of the wait timing out.
        ASSERT_TRUE(PumpUntil([&] { return Count("Line25") > 0 || Count("Line5") > 1; }));
    }
};

TEST_F(RunSequenceTest, SingleLoopWalksEveryStepInOrder) {
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    const Trace init = {"Init Loaded", "Line6",  "DirectDraw Created", "Line7",
                        "CooperativeLevel Set", "Line8", "Primary Surface Created", "Line9",
                        "Line10", "BackBuffer Created", "Line11", "D3Ddev Created", "Line12",
                        "Line13", "Line14", "Line15", "Settings Complete", "Line16"};
    // The trace is compared whole, so an extra, missing or swapped marker fails. Line21 and Line22
    // are not expected in this run.
    EXPECT_EQ(trace, Join({kCleanUp, {"Line5"}, init, {"Line17", "Line18", "Line19", "Line20"},
                           {"Line23", "Line24"}, kCleanUp, {"Line25"}}));
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(c().bEngineRunning, 0);
    EXPECT_EQ(c().EndNow, 0);
    EXPECT_TRUE(AllObjectsReleased());
    // The cursor stays held on the centre pixel of the 320 x 240 view at (100, 50).
    EXPECT_EQ(headless->CursorClip(), std::optional<RECT>(RECT{260, 170, 261, 171}));
    // The lock outlasts the run: the engine's objects are gone, yet the flag still holds -1, the
    // Automation value for true.
    EXPECT_EQ(c().bMouseLocked, -1);
}

TEST_F(RunSequenceTest, NoHardwareDeviceShowsTheMessageOnceAfterTwoCleanUps) {
    faults::Inject(faults::Fault::Direct3D7_CreateDevice);
    // The call itself succeeds although the device could not be created; the failure reaches the
    // user through the message box only.
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    // A failed step loses its own success text but not the numbered markers: "D3Ddev Created" and
    // "Settings Complete" are absent, while Line6 to Line16 are all there.
    const Trace init = {"Init Loaded", "Line6",  "DirectDraw Created", "Line7",
                        "CooperativeLevel Set", "Line8", "Primary Surface Created", "Line9",
                        "Line10", "BackBuffer Created", "Line11", "Line12", "Line13", "Line14",
                        "Line15", "Line16"};
    // After Init fails, the run goes straight to the second clean-up: none of the markers from
    // Line17 on appear, Line25 included.
    EXPECT_EQ(trace, Join({kCleanUp, {"Line5"}, init, kCleanUp}));
    ASSERT_EQ(headless->MessageBoxes().size(), 1u);
    const auto& box = headless->MessageBoxes()[0];
    EXPECT_EQ(box.text, "ERROR : Could not initialize DirectX!");
    EXPECT_EQ(box.caption, "ERROR!");
    EXPECT_EQ(box.style, 16);
    EXPECT_FALSE(headless->CursorClip().has_value());
    EXPECT_EQ(c().bMouseLocked, 0);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(AllObjectsReleased());
}

TEST_F(RunSequenceTest, FailingFirstStepStillTracesEveryLineMarker) {
    faults::Inject(faults::Fault::DirectX7_DirectDrawCreate);
    // Init is called directly here, so the trace starts at "Init Loaded": the clean-up seen before
    // it in a run belongs to the run, not to Init.
    EXPECT_EQ(c().Init(c().lMainHwnd), VARIANT_FALSE);
    EXPECT_EQ(trace, (Trace{"Init Loaded", "Line6", "Line7", "Line8", "Line9", "Line10",
                            "Line11", "Line12", "Line13", "Line14", "Line15", "Line16"}));
    EXPECT_FALSE(c().objDD);
    EXPECT_FALSE(c().objD3DDevice);
}

TEST_F(RunSequenceTest, InitSizesEverythingLikeTheWindow) {
    user32::MoveWindow(form, 37, 11, 400, 300);
    viewer->MoveSite(RECT{0, 0, 400, 300});
    ASSERT_EQ(c().Init(c().lMainHwnd), VARIANT_TRUE);
    EXPECT_EQ(c().rBackBuffer, (RECT{0, 0, 400, 300}));
    // The window rectangle is in screen coordinates, 37 + 400 = 437 and 11 + 300 = 311, while the
    // back buffer's starts at zero.
    EXPECT_EQ(c().rWindow, (RECT{37, 11, 437, 311}));
    EXPECT_EQ(c().udtViewport.lWidth, 400);
    EXPECT_EQ(c().udtViewport.lHeight, 300);
    EXPECT_EQ(c().udtViewport.lX, 0);
    EXPECT_FLOAT_EQ(c().udtViewport.minz, 0.01f);
    EXPECT_FLOAT_EQ(c().udtViewport.maxz, 1000000.0f);
    EXPECT_EQ(c().ddsBackBuffer->Width(), 400);
    EXPECT_EQ(c().ddsBackBuffer->Height(), 300);
    c().CleanUp();
    c().CleanUp();  // a second one is as harmless as the first
    EXPECT_TRUE(AllObjectsReleased());
    EXPECT_TRUE(headless->MessageBoxes().empty());
}

TEST_F(RunSequenceTest, TimerStartedRunEndsAfterTheFrameInWhichStopArrives) {
    onFrame = [&](int n) {
        EXPECT_EQ(c().bEngineRunning, -1);
        // The stop is requested inside frame 3, which still counts as drawn; a fourth must not
        // follow.
        if (n == 3) viewer->StopEngine();
    };
    RunUntilStopped();
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(Count("Line5"), 1u);
    EXPECT_EQ(c().bEngineRunning, 0);
    EXPECT_TRUE(AllObjectsReleased());
    // A timer left enabled could tick again and start another run.
    EXPECT_FALSE(c().timerStartEngine->Enabled());
}

TEST_F(RunSequenceTest, StopBeforeTheTickStillDrawsOneFrame) {
    ASSERT_EQ(viewer->StartEngine(), com::S_OK);
    ASSERT_EQ(viewer->StopEngine(), com::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return Count("Line25") > 0; }));
    // The stop flag is looked at after a frame, and starting does not clear it: the early stop
    // neither cancels the run nor gets lost.
    EXPECT_EQ(frames, 1);
}

TEST_F(RunSequenceTest, StartTwiceBeforeTheTickMakesOneRun) {
    viewer->StartEngine();
    onFrame = [&](int n) {
        if (n == 2) viewer->StopEngine();
    };
    RunUntilStopped();
    // Further message passes give a second queued start the chance to show itself before the runs
    // are counted.
    for (int i = 0; i < 20; ++i) hosting::DoEvents();
    EXPECT_EQ(Count("Line5"), 1u);
    EXPECT_EQ(frames, 2);
}

TEST_F(RunSequenceTest, OnlyTrueStopsTheLoop) {
    onFrame = [&](int n) {
        // A value of 1 is not the Automation true, so frames 2 and 3 still follow, and only the -1
        // set in frame 4 ends the run. Pause is less strict and takes any non-zero value.
        if (n == 1) viewer->put_EndNow(1);
        if (n == 4) viewer->put_EndNow(-1);
    };
    RunUntilStopped();
    EXPECT_EQ(frames, 4);
}

TEST_F(RunSequenceTest, StartDuringARunDoesNotStartASecondOne) {
    onFrame = [&](int n) {
        if (n == 2) {
            viewer->StartEngine();
            // The device must survive the call: a start that began a new run at once would first
            // release it.
            EXPECT_TRUE(c().objD3DDevice);
        }
        if (n == 6) viewer->StopEngine();
    };
    RunUntilStopped();
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(Count("Line5"), 1u);
    EXPECT_EQ(Count("Line25"), 1u);
}

TEST_F(RunSequenceTest, HostCannotReleaseWhatTheRunningLoopUses) {
    std::vector<com::HRESULT> statuses;
    onFrame = [&](int n) {
        if (n == 2) {
            VARIANT_BOOL ok = 0;
            // The calls are made in the middle of a frame, when releasing or rebuilding the
            // objects would pull them from under the loop. Each must be refused with a failure
            // code.
            statuses = {viewer->CleanUp(), viewer->Init(c().lMainHwnd, &ok),
                        viewer->DoEngineSingleLoop()};
            EXPECT_TRUE(c().objD3DDevice);
            EXPECT_TRUE(c().ddsBackBuffer);
        }
        if (n == 3) viewer->StopEngine();
    };
    RunUntilStopped();
    // Without this check the loop below would pass on an empty list if frame 2 had never come.
    ASSERT_EQ(statuses.size(), 3u);
    for (com::HRESULT hr : statuses) EXPECT_TRUE(com::Failed(hr));
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(Count("Line5"), 1u);
}

TEST_F(RunSequenceTest, TerminateDuringARunStopsItAndReleasesAfterwards) {
    onFrame = [&](int n) {
        if (n == 2) viewer->CloseSite();
    };
    RunUntilStopped();
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(AllObjectsReleased());
}

TEST_F(RunSequenceTest, RunAfterAFailedRunStartsByReleasingTheLeftovers) {
    // The mouse device is created after the Direct3D one, so the run breaks off with graphics
    // objects already held. Unlike a missing hardware device, this failure is returned to the
    // caller.
    faults::Inject(faults::Fault::DirectInput7_CreateDevice);
    EXPECT_TRUE(com::Failed(viewer->DoEngineSingleLoop()));
    EXPECT_TRUE(c().objD3DDevice);  // left behind by the failed run
    EXPECT_EQ(Count("Line20"), 0u);
    faults::ClearAll();
    // The trace keeps growing across runs; emptied here, its first five entries are the new run's
    // four clean-up markers and Line5.
    trace.clear();
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    EXPECT_EQ(Trace(trace.begin(), trace.begin() + 5), Join({kCleanUp, {"Line5"}}));
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(AllObjectsReleased());
}

TEST_F(RunSequenceTest, PauseWaitsYieldsAndStops) {
    const auto passes = hosting::PassCount();
    EXPECT_EQ(viewer->Pause(0, 0), com::S_OK);
    // Zero and negative waits return success without a single message pass.
    EXPECT_EQ(viewer->Pause(-5, 0), com::S_OK);
    EXPECT_EQ(hosting::PassCount(), passes);

    // No run is active, but the stop request stays set and cuts the two-second wait short.
    viewer->StopEngine();
    EXPECT_EQ(viewer->Pause(2, 0), com::S_OK);
    EXPECT_EQ(hosting::PassCount(), passes);  // returned at once, without yielding
    viewer->put_EndNow(1);                   // any non-zero value stops a wait
    EXPECT_EQ(viewer->Pause(2, 0), com::S_OK);

    // The flag must be cleared first, or this wait would return at once too. The length is in
    // seconds: 0.25 must last at least 250 ms, with messages handled meanwhile.
    viewer->put_EndNow(0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(viewer->Pause(0.25, 0), com::S_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_GT(hosting::PassCount(), passes);
}

}  // namespace
}  // namespace orvo::testing
