// What the frame loop does when one of its steps fails, the order in which it serves
// requests, where it presents, and CleanUp's own failure.
#include <algorithm>

#include "host_objects.h"
#include "viewer_fixture.h"

namespace orvo::testing {
namespace {

using com::Variant;

class FrameFailuresTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        Site(320, 240);
        headless->onPresent = [this](const RECT&) { ++frames; };
    }
    void TearDown() override {
        headless->onPresent = nullptr;
        ViewerTest::TearDown();
    }
    std::ptrdiff_t IndexOf(const std::string& marker) const {
        const auto it = std::find(trace.begin(), trace.end(), marker);
        return it == trace.end() ? -1 : it - trace.begin();
    }
    int frames = 0;
};

TEST_F(FrameFailuresTest, ReloadIsServedBeforeTheAngleInTheSameFrame) {
    auto box = BoxShowing(form, MarkerPicture(64, 32));
    Variant v = ObjectOf(box);
    viewer->LoadPictureFromPictureBox(v);
    viewer->SetAngle(45);
    frames = 0;  // the box's own painting is no frame
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    ASSERT_GE(IndexOf("Line21"), 0);
    EXPECT_GT(IndexOf("Line22"), IndexOf("Line21"));
    EXPECT_LT(IndexOf("Line22"), IndexOf("Line23"));
    EXPECT_EQ(frames, 1);
}

TEST_F(FrameFailuresTest, LoaderErrorEndsTheLoopWithTheRequestStillPending) {
    auto box = BoxShowing(form, MarkerPicture(64, 32));
    Variant v = ObjectOf(box);
    viewer->LoadPictureFromPictureBox(v);
    frames = 0;  // the box's own painting is no frame
    faults::Inject(faults::Fault::DirectDrawSurface7_GetDC);
    EXPECT_TRUE(com::Failed(viewer->DoEngineSingleLoop()));
    EXPECT_EQ(c().bTextureReloadPending, -1);
    EXPECT_EQ(c().bEngineRunning, -1);  // the loop ended by a failure
    EXPECT_EQ(frames, 0);               // nothing was presented
    EXPECT_TRUE(headless->MessageBoxes().empty());
    EXPECT_EQ(IndexOf("Line23"), -1);   // the teardown steps were skipped
    EXPECT_TRUE(c().objD3DDevice);      // left for the next run's opening CleanUp
}

TEST_F(FrameFailuresTest, CopyErrorKeepsTheCopyRequested) {
    auto target = hosting::CreatePictureBox(form, 0, 0, 320 * 15, 240 * 15);
    Variant v = ObjectOf(target);
    viewer->BltToPicBox(v);
    faults::Inject(faults::Fault::DirectDrawSurface7_BltToDC);
    EXPECT_TRUE(com::Failed(viewer->DoEngineSingleLoop()));
    EXPECT_TRUE(c().picBltTarget);
    EXPECT_EQ(frames, 0);
    faults::ClearAll();
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);  // served by the next run
    EXPECT_FALSE(c().picBltTarget);
    EXPECT_EQ(target->ImagePixels().at(160, 120) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(FrameFailuresTest, PresentGoesToTheWindowsCurrentRectangleStretched) {
    ASSERT_EQ(c().Init(c().lMainHwnd), VARIANT_TRUE);
    float r = 100, h = 700, z = 100;
    D3DVECTOR size{r, h, z};
    std::int32_t n = 254;
    c().BuildCylinder(size, n);
    user32::MoveWindow(form, 0, 0, 500, 375);
    viewer->MoveSite(RECT{0, 0, 500, 375});
    c().MainLoop(VARIANT_TRUE);
    EXPECT_EQ(c().rWindow, (RECT{0, 0, 500, 375}));
    EXPECT_EQ(c().rBackBuffer, (RECT{0, 0, 320, 240}));  // the back buffer keeps its size
    EXPECT_EQ(headless->Screen().at(499, 374) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(headless->Screen().at(520, 380), 0u);
}

TEST_F(FrameFailuresTest, CleanUpStopsAtItsFirstFailureAndSaysSoOnce) {
    ASSERT_EQ(c().Init(c().lMainHwnd), VARIANT_TRUE);
    c().InitMouseInput();
    trace.clear();
    faults::Inject(faults::Fault::DirectInputDevice7_Unacquire);
    c().CleanUp();
    EXPECT_EQ(trace, (std::vector<std::string>{"Line1"}));
    ASSERT_EQ(headless->MessageBoxes().size(), 1u);
    EXPECT_EQ(headless->MessageBoxes()[0].text, "ERROR: Unable To Clean Up.");
    EXPECT_EQ(headless->MessageBoxes()[0].caption, "ERROR!");
    EXPECT_EQ(headless->MessageBoxes()[0].style, 16);
    EXPECT_TRUE(c().objDIMouse);  // what came after the failing step was not released
    EXPECT_TRUE(c().objD3DDevice);
    faults::ClearAll();
    c().CleanUp();
    EXPECT_FALSE(c().objDIMouse);
    EXPECT_FALSE(c().objD3DDevice);
    EXPECT_EQ(headless->MessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace orvo::testing
