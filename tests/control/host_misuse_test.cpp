// What a host can get wrong, tried as a host would: requests that no frame could serve,
// empty pictures, a second start during a run, calls that would release what a host-called
// frame loop uses, and reference cycles through the host's objects.
#include <algorithm>
#include <climits>

#include "control/companion/event_monitor.h"
#include "control/server/object_count.h"
#include "frame_hook_fixture.h"
#include "host_objects.h"
#include "pump.h"

namespace orvo::testing {
namespace {

using com::Variant;

class HostMisuseTest : public FrameHookTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        Site(320, 240, 100, 50);
        HookFrames();
    }
    // Init and the cylinder, as a host does before calling MainLoop itself.
    void PrepareHostLoop() {
        ASSERT_EQ(c().Init(c().lMainHwnd), VARIANT_TRUE);
        D3DVECTOR size{100, 700, 100};
        std::int32_t n = 254;
        c().BuildCylinder(size, n);
    }
    std::size_t TextureBoxes() const {
        return static_cast<std::size_t>(
            std::count_if(headless->MessageBoxes().begin(), headless->MessageBoxes().end(),
                          [](const backend::MessageBoxRecord& b) {
                              return b.text == "ERROR: Could not load texture!";
                          }));
    }
};

TEST_F(HostMisuseTest, HeadingThatCannotBeDoubledIsRefusedAtTheCall) {
    const std::int32_t top = INT_MAX / 2;  // the largest heading a frame can double
    EXPECT_EQ(viewer->SetAngle(top + 1), com::CTL_E_OVERFLOW);
    EXPECT_EQ(c().lRequestedAnglePlusOne, 0);  // nothing left pending
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);

    // The largest heading it takes leaves a view whose panorama column is past 32 bits for
    // any real picture: the mouse-look frames after it still run.
    auto box = BoxShowing(form, MarkerPicture(64, 32));
    Variant v = ObjectOf(box);
    ASSERT_EQ(viewer->LoadPictureFromPictureBox(v), com::S_OK);
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    frames = 0;
    ASSERT_EQ(viewer->SetAngle(top), com::S_OK);
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    EXPECT_EQ(c().lRequestedAnglePlusOne, 0);
    headless->InjectMouseMotion(0, 3);
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);  // a mouse-look frame
    EXPECT_EQ(c().picMain->MousePointer(), 2);
    // The most negative heading is reduced to the same heading and served.
    ASSERT_EQ(viewer->SetAngle(INT_MIN), com::S_OK);
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    EXPECT_EQ(c().lRequestedAnglePlusOne, 0);
    EXPECT_EQ(frames, 3);
}

TEST_F(HostMisuseTest, EmptyPictureFailsItsLoadAndTheEngineKeepsRunning) {
    auto box = BoxShowing(form, MarkerPicture(64, 32));
    Variant v = ObjectOf(box);
    ASSERT_EQ(viewer->LoadPictureFromPictureBox(v), com::S_OK);
    auto empty = hosting::CreatePicture(backend::Pixels());
    frames = 0;  // the box's own painting is no frame
    hosting::DiscardPostedTasks();
    DirectDrawSurface7* texture = nullptr;
    onFrame = [&](int n) {
        if (n == 1) {
            texture = c().ddsTexture.get();
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(viewer->LoadPictureFromSTDPicture(empty.get(), ""), com::S_OK);
        }
        if (n == 2) {
            EXPECT_EQ(c().bTextureReloadPending, 0);
            EXPECT_EQ(c().ddsTexture.get(), texture);  // the previous texture stays
            EXPECT_EQ(c().bEngineRunning, -1);
        }
        if (n == 4) viewer->StopEngine();
    };
    ASSERT_EQ(viewer->StartEngine(), com::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return Count("Line25") > 0; }));
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(TextureBoxes(), 1u);

    // The next run goes on the same way: the failed load is not pending any more.
    EXPECT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    EXPECT_EQ(TextureBoxes(), 1u);
}

TEST_F(HostMisuseTest, EmptyBoxesAndMissingSourcesFailTheLoadNotTheRun) {
    auto empty = hosting::CreatePictureBox(form, 0, 0, 0, 0);
    Variant e = ObjectOf(empty);
    ASSERT_EQ(viewer->LoadPictureFromPictureBox(e), com::S_OK);
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    EXPECT_EQ(TextureBoxes(), 1u);
    EXPECT_EQ(c().bTextureReloadPending, 0);

    // A box, then Nothing: the request stays from the box, its source is gone.
    auto box = BoxShowing(form, MarkerPicture(64, 32));
    Variant v = ObjectOf(box);
    ASSERT_EQ(viewer->LoadPictureFromPictureBox(v), com::S_OK);
    Variant nothing{com::ComPtr<com::IDispatch>()};
    EXPECT_TRUE(com::Failed(viewer->LoadPictureFromPictureBox(nothing)));
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    EXPECT_EQ(TextureBoxes(), 2u);
    EXPECT_EQ(c().bTextureReloadPending, 0);

    // Called by the host, the loader says False for the empty box.
    PrepareHostLoop();
    VARIANT_BOOL loaded = VARIANT_TRUE;
    ASSERT_EQ(viewer->LoadTextureFromPictureBox(e, &loaded), com::S_OK);
    EXPECT_EQ(loaded, VARIANT_FALSE);
    c().CleanUp();
}

TEST_F(HostMisuseTest, StartDuringARunStartsNothingAfterStop) {
    onFrame = [&](int n) {
        if (n == 2) {
            EXPECT_EQ(viewer->StartEngine(), com::S_OK);
            EXPECT_EQ(viewer->StopEngine(), com::S_OK);
        }
    };
    ASSERT_EQ(viewer->StartEngine(), com::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return Count("Line25") > 0; }));
    ASSERT_EQ(viewer->UnlockMouse(), com::S_OK);
    for (int i = 0; i < 50; ++i) hosting::DoEvents();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(Count("Line5"), 1u);
    EXPECT_FALSE(c().timerStartEngine->Enabled());
    EXPECT_FALSE(headless->CursorClip().has_value());
    EXPECT_EQ(c().bMouseLocked, 0);
}

TEST_F(HostMisuseTest, HostCalledLoopIsGuardedLikeARun) {
    PrepareHostLoop();
    std::vector<com::HRESULT> refused;
    onFrame = [&](int n) {
        if (n == 2) {
            EXPECT_EQ(c().bEngineRunning, -1);
            VARIANT_BOOL ok = 0;
            refused = {viewer->Init(c().lMainHwnd, &ok), viewer->CleanUp(),
                       viewer->DoEngineSingleLoop(), viewer->MainLoop(VARIANT_TRUE)};
            EXPECT_EQ(viewer->StartEngine(), com::S_OK);  // the loop under way goes on
            EXPECT_TRUE(c().objD3DDevice);
            EXPECT_TRUE(c().ddsBackBuffer);
        }
        if (n == 4) viewer->StopEngine();
    };
    EXPECT_EQ(viewer->MainLoop(VARIANT_FALSE), com::S_OK);
    ASSERT_EQ(refused.size(), 4u);
    for (com::HRESULT hr : refused) EXPECT_TRUE(com::Failed(hr));
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(c().bEngineRunning, 0);
    for (int i = 0; i < 20; ++i) hosting::DoEvents();
    EXPECT_EQ(Count("Line5"), 0u);  // no run was started by the StartEngine inside
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(viewer->CleanUp(), com::S_OK);  // accepted once the loop has returned
    EXPECT_FALSE(c().objD3DDevice);
}

TEST_F(HostMisuseTest, TeardownBreaksReferenceCyclesThroughTheHostsObjects) {
    // The viewer given itself as its hotspots, and a companion that is the viewer's action
    // object and holds the viewer: closing the sites must let both go.
    {
        auto self = com::Make<MainControlObject>();
        Variant me(com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(self.get())));
        ASSERT_EQ(self->PassHotspotsReference(me), com::S_OK);
        ASSERT_EQ(self->PassTimedEventReference(me), com::S_OK);
        auto monitor = com::Make<EventMonitorObject>();
        ASSERT_EQ(monitor->SetMainControlRef(self.get()), com::S_OK);
        Variant companion(com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(monitor.get())));
        ASSERT_EQ(self->PassActionObjectReference(companion), com::S_OK);
        monitor->CloseSite();
        self->CloseSite();
    }
    // Only the fixture's own viewer is left.
    viewer->CloseSite();
    viewer = nullptr;
    EXPECT_TRUE(CanUnload());
}

TEST_F(HostMisuseTest, FailedRunsReleaseEverythingAtTeardown) {
    auto box = BoxShowing(form, MarkerPicture(64, 32));
    Variant v = ObjectOf(box);
    ASSERT_EQ(viewer->LoadPictureFromPictureBox(v), com::S_OK);
    auto actions = com::Make<RecordingActions>();
    Variant a(com::ComPtr<com::IDispatch>(actions.get()));
    ASSERT_EQ(viewer->PassActionObjectReference(a), com::S_OK);
    faults::Inject(faults::Fault::DirectDrawSurface7_GetDC);
    EXPECT_TRUE(com::Failed(viewer->DoEngineSingleLoop()));
    EXPECT_TRUE(c().objD3DDevice);  // left behind by the failed run
    const auto boxRefs = box->RefCount();
    const auto actionRefs = actions->RefCount();
    viewer->CloseSite();
    EXPECT_FALSE(c().objD3DDevice);
    EXPECT_EQ(box->RefCount(), boxRefs - 1);
    EXPECT_EQ(actions->RefCount(), actionRefs - 1);
}

}  // namespace
}  // namespace orvo::testing

namespace orvo::testing {
namespace {

TEST_F(ViewerTest, HostSizesAndPlacesAreBounded) {
    form = user32::CreateWindow(0, 0, 0, 320, 240);
    // Larger than any screen: refused before the control changes.
    EXPECT_EQ(viewer->SetSite(form, RECT{0, 0, 40000, 40000}), com::E_INVALIDARG);
    EXPECT_FALSE(c().Sited());
    ASSERT_EQ(viewer->SetSite(form, RECT{0, 0, 320, 240}), com::S_OK);
    EXPECT_EQ(viewer->MoveSite(RECT{0, 0, 8193, 4096}), com::E_INVALIDARG);
    EXPECT_EQ(viewer->MoveSite(RECT{0, 0, 7680, 4320}), com::S_OK);  // an 8K screen
    EXPECT_EQ(viewer->MoveSite(RECT{0, 0, 320, 240}), com::S_OK);
    EXPECT_EQ(viewer->MoveSite(RECT{0, 0, 100, -5}), com::E_INVALIDARG);
    EXPECT_FLOAT_EQ(c().picMain->Width(), 320 * 15);
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);

    // At the far edge of the coordinates the engine still runs (off the screen).
    user32::MoveWindow(form, INT32_MAX - 400, INT32_MAX - 300, 320, 240);
    ASSERT_EQ(viewer->MoveSite(RECT{0, 0, 320, 240}), com::S_OK);
    EXPECT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    // An empty site: nothing can be rendered, and the run says so.
    ASSERT_EQ(viewer->MoveSite(RECT{0, 0, 0, 0}), com::S_OK);
    EXPECT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    EXPECT_EQ(headless->MessageBoxes().back().text, "ERROR : Could not initialize DirectX!");
}

}  // namespace
}  // namespace orvo::testing
