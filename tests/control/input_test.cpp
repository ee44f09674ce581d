// Looking around: the cursor held on the view centre, the mouse turning the view, hotspots
// under the view centre, clicks, Escape and the host menu.
#include <cmath>

#include "host_objects.h"
#include "hosting/message_loop.h"
#include "input/view_centre.h"
#include "render/full_turn.h"
#include "viewer_fixture.h"

namespace orvo::testing {
namespace {

using com::Variant;

// Checks how view angles become a point on the panorama, and how that point, the mouse and the
// keys drive hotspots, capture and the host menu. The fixture builds a hotspot array, a timer and
// a recorder of menu calls, and PassAll hands them to the control. Look then sets the panorama
// size and the angles, so that a following HoverStep or mouse press tests the hotspots at a chosen
// point. Some tests run the engine as well, to see injected motion, pausing and requested headings
// take effect in frames.
TEST(ViewCentrePoint, RowsAndColumnsOfThePanorama) {
    struct Case {
        D3DVECTOR angles;
        std::int32_t w, h;
        PanoramaPoint expected;
    };
    // The row is h / 2 * (1 - tan(full turn - pitch)), rounded. For pitch 0.3 and height 1000 that
    // is 500 * (1 + 0.3093) = 654.7, so 655; the same angle upwards gives 345.3, so 345.
    const Case cases[] = {
        {{0, 0, 0}, 0, 0, {0, 0}},             // no picture yet: the origin
        {{0, 0, 0}, 1000, 1001, {0, 501}},     // tan(6.283184) is slightly negative
        {{0, 0, 0}, 1000, 1000, {0, 500}},
        {{0, 3.141592f, 0}, 2001, 10, {1000, 5}},  // 1000.5 rounds to even
        {{0.3f, 0, 0}, 10, 1000, {0, 655}},    // looking down
        {{kFullTurn - 0.3f, 0, 0}, 10, 1000, {0, 345}},
    };
    for (const Case& k : cases) {
        const PanoramaPoint p = ViewCentrePoint(k.angles, k.w, k.h);
        EXPECT_EQ(p.px, k.expected.px) << k.w << " x " << k.h;
        EXPECT_EQ(p.py, k.expected.py) << k.w << " x " << k.h;
    }
}

class InputTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        actions = com::Make<RecordingActions>();
        hotspots = hosting::CreateControlArray();
        // Starts at a long interval, so that a click cutting it to 1 can be told from a miss that
        // leaves it alone.
        timer = hosting::CreateTimer(5000, true);
    }

    // Position and size are in the twips of the panorama, the same units Look takes. The index may
    // be zero or negative, which the hit tests make use of.
    com::ComPtr<hosting::ImageControl> AddImage(std::int16_t index, float left, float top,
                                                float width, float height, bool visible = true,
                                                std::int16_t pointer = 0) {
        auto image = hosting::CreateImageControl(c().picMain->hWnd(), left, top, width, height);
        image->SetVisible(visible);
        image->SetMousePointer(pointer);
        hotspots->Add(com::ComPtr<com::IDispatch>(image), index);
        return image;
    }
    // A failed ASSERT in here leaves only this helper; the calling test carries on.
    void PassAll() {
        Variant h = ObjectOf(hotspots), t = ObjectOf(timer), a = ObjectOf(actions);
        ASSERT_EQ(viewer->PassHotspotsReference(h), com::S_OK);
        ASSERT_EQ(viewer->PassTimedEventReference(t), com::S_OK);
        ASSERT_EQ(viewer->PassActionObjectReference(a), com::S_OK);
    }
    // The view centre on the panorama at (px, py) twips of a 3600 x 1800 picture.
    void Look(double px, double py) {
        c().lPanoramaWidth = 3600;
        c().lPanoramaHeight = 1800;
        // The width is one full turn: px = 900 of 3600 is a quarter turn.
        const float yaw = static_cast<float>(px / 3600 * double(kFullTurn));
        const double t = 1 - 2 * py / 1800;  // = tan(full turn - pitch)
        float pitch = static_cast<float>(double(kFullTurn) - std::atan(t));
        // Brings the pitch back below a full turn. The middle row, py = 900, gives t = 0 and
        // exactly a full turn, which becomes 0; py = 1500 gives t = -0.667 and ends at about
        // 0.588.
        if (pitch >= kFullTurn) pitch -= kFullTurn;
        c().udtViewAngles = D3DVECTOR{pitch, yaw, 0};
    }
    std::int16_t Pointer() { return c().picMain->MousePointer(); }

    com::ComPtr<RecordingActions> actions;
    com::ComPtr<hosting::ControlArray> hotspots;
    com::ComPtr<hosting::Timer> timer;
};

TEST_F(InputTest, LockMouseHoldsTheCursorOnTheCentrePixel) {
    Site(320, 240, 100, 50);
    // A leftover click, there to show that LockMouse clears it.
    c().iClickedHotspot = 4;
    ASSERT_EQ(viewer->LockMouse(), com::S_OK);
    // The centre is 100 + 320 / 2 = 260 and 50 + 240 / 2 = 170, and the clip is one pixel wide and
    // high.
    EXPECT_EQ(headless->CursorClip(), std::optional<RECT>(RECT{260, 170, 261, 171}));
    EXPECT_EQ(c().iClickedHotspot, 0);
    EXPECT_EQ(c().bMouseLocked, -1);
    // The clip follows the window, also off the left edge of the screen.
    for (auto [x, cx] : {std::pair{10, 60}, std::pair{-1000, -950}}) {
        user32::MoveWindow(form, x, 50, 101, 240);
        viewer->MoveSite(RECT{0, 0, 101, 240});
        viewer->LockMouse();
        EXPECT_EQ(headless->CursorClip()->Left, cx);
        EXPECT_EQ(headless->CursorClip()->Right, cx + 1);
    }
    ASSERT_EQ(viewer->UnlockMouse(), com::S_OK);
    EXPECT_FALSE(headless->CursorClip().has_value());
    EXPECT_EQ(c().bMouseLocked, 0);
}

TEST_F(InputTest, MouseCountsTurnTheViewInMouseLookFrames) {
    Site();
    headless->InjectMouseMotion(10, -5);
    c().traceObserver = [this](std::string_view m) {
        // This motion arrives once the device is acquired, so it is the one the frame reads.
        if (m == "Line20") headless->InjectMouseMotion(10, -5);
    };
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    // Counts from before the device was acquired are dropped; the reading gives (10, -5).
    EXPECT_FLOAT_EQ(c().udtViewAngles.y, 0.02f);
    // Ten counts turn the view by 0.02, so -5 counts give -0.01, which wraps to just below a full
    // turn instead of staying negative.
    EXPECT_FLOAT_EQ(c().udtViewAngles.x, kFullTurn - 0.01f);
    EXPECT_EQ(c().udtViewAngles.z, 0.0f);
}

TEST_F(InputTest, HoverShowsTheLastHitHotspotsPointerElseElementZerosOrTheCrossHair) {
    Site();
    auto base = AddImage(0, 0, 0, 3600, 1800, true, 0);
    AddImage(1, 100, 100, 400, 400, true, 13);
    AddImage(2, 300, 300, 400, 400, true, 2);    // overlaps 1, enumerated after it
    AddImage(3, 1000, 100, 400, 400, false, 13);  // invisible
    PassAll();

    // The point lies in both hotspot 1 (100 to 500) and hotspot 2 (300 to 700); the later one
    // decides the pointer.
    Look(350, 350);
    c().HoverStep();
    EXPECT_EQ(Pointer(), 2);
    Look(150, 150);
    c().HoverStep();
    EXPECT_EQ(Pointer(), 13);
    Look(1200, 300);  // only the invisible one is there
    c().HoverStep();
    // With no hit the pointer of element 0 counts, and as that is 0 the cross hair, pointer 2, is
    // shown.
    EXPECT_EQ(Pointer(), 2);
    Look(100, 150);   // on the left edge: strict comparison, no hit
    // Cleared first, because the step before left a 2 and the check could otherwise pass without a
    // new write.
    c().picMain->SetMousePointer(0);
    c().HoverStep();
    EXPECT_EQ(Pointer(), 2);

    auto icon = hosting::CreatePicture(backend::Pixels(32, 32, 0x123456));
    // With pointer 99 the icon matters too: it must reach picMain as the same object.
    base->SetMousePointer(99);
    base->SetMouseIcon(icon);
    Look(2000, 1000);
    c().HoverStep();
    EXPECT_EQ(Pointer(), 99);
    EXPECT_EQ(c().picMain->MouseIcon().get(), icon.get());
}

TEST_F(InputTest, OnlyAVisibleHotspotAboveIndexZeroStrictlyAroundThePointIsHit) {
    Site();
    AddImage(0, 0, 0, 3600, 1800);
    AddImage(1, 100, 100, 200, 200);     // right edge at 300
    AddImage(2, 300, 200, 0, 400);       // no width
    AddImage(-3, 250, 250, 400, 400);    // index below 1 covering the point
    PassAll();
    // A press selects a hotspot only while the mouse is captured.
    viewer->LockMouse();
    // Row 280 is inside hotspot 1, which spans 100 to 300 both ways. Column 299 hits it, while 300
    // and 100 lie on its edges and miss. Index -3 covers columns 299 and 300 as well but must
    // never be chosen.
    const std::pair<double, std::int16_t> cases[] = {{299, 1}, {300, 0}, {100, 0}};
    for (auto [px, expected] : cases) {
        Look(px, 280);
        c().picMain->FireMouseDown(1, 0, 0, 0);
        EXPECT_EQ(c().iClickedHotspot, expected) << px;
    }
}

TEST_F(InputTest, HoverWithoutCollectionOrElementZeroShowsTheCrossHair) {
    Site();
    c().HoverStep();
    EXPECT_EQ(Pointer(), 2);
    // Now a collection exists, but it has no element 0 and its one hotspot is far from the point.
    AddImage(1, 0, 0, 10, 10);
    PassAll();
    Look(2000, 900);
    c().HoverStep();
    EXPECT_EQ(Pointer(), 2);
}

TEST_F(InputTest, ClickWhileCapturedRecordsTheHotspotAndShortensTheTimer) {
    Site();
    AddImage(0, 0, 0, 3600, 1800);
    AddImage(5, 100, 100, 400, 400);
    AddImage(7, 300, 300, 400, 400);
    PassAll();
    viewer->LockMouse();
    Look(350, 350);
    c().picMain->FireMouseDown(1, 0, 0, 0);
    EXPECT_EQ(c().iClickedHotspot, 7);
    EXPECT_EQ(timer->Interval(), 1);
    // A left press while captured is a selection and must not touch the menu.
    EXPECT_TRUE(actions->calls.empty());
    EXPECT_EQ(c().bMouseLocked, -1);

    // A miss clears the last click and leaves the timer alone; middle acts like left.
    timer->SetInterval(5000);
    Look(3000, 1500);
    c().picMain->FireMouseDown(4, 0, 0, 0);
    EXPECT_EQ(c().iClickedHotspot, 0);
    EXPECT_EQ(timer->Interval(), 5000);
}

TEST_F(InputTest, PressesAndEscapeSwitchBetweenViewAndMenu) {
    Site();
    AddImage(0, 0, 0, 3600, 1800);
    AddImage(5, 100, 100, 400, 400);
    PassAll();
    // The point is inside hotspot 5, so the zero expected after the first press comes from the
    // mode and not from a miss.
    Look(300, 300);

    // A left press while free hides the menu before capturing, and selects nothing.
    c().picMain->FireMouseDown(1, 0, 0, 0);
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"HideMenu"}));
    EXPECT_EQ(c().bMouseLocked, -1);
    EXPECT_EQ(c().iClickedHotspot, 0);
    EXPECT_TRUE(headless->CursorClip().has_value());

    // Right while captured: free and the menu; right while free: captured and no menu.
    c().picMain->FireMouseDown(2, 0, 0, 0);
    EXPECT_EQ(c().bMouseLocked, 0);
    EXPECT_FALSE(headless->CursorClip().has_value());
    c().picMain->FireMouseDown(2, 0, 0, 0);
    EXPECT_EQ(c().bMouseLocked, -1);
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"HideMenu", "ShowMenu", "HideMenu"}));

    // Escape twice: ShowMenu twice; other keys do nothing.
    actions->calls.clear();
    std::int16_t key = 65;
    c().FireKeyDown(key, 0);
    EXPECT_EQ(c().bMouseLocked, -1);
    // The second Escape arrives with the mouse already free and still asks for the menu.
    c().FireKeyDown(27, 0);
    c().FireKeyDown(27, 1);
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"ShowMenu", "ShowMenu"}));
    EXPECT_EQ(c().bMouseLocked, 0);
}

TEST_F(InputTest, WithoutAnActionObjectTheModesStillSwitch) {
    Site();
    c().picMain->FireMouseDown(1, 0, 0, 0);
    EXPECT_EQ(c().bMouseLocked, -1);
    c().FireKeyDown(27, 0);
    EXPECT_EQ(c().bMouseLocked, 0);
    // An empty object reference is passed explicitly; the press after it must capture the mouse as
    // before.
    Variant nothing(com::ComPtr<com::IDispatch>{});
    viewer->PassActionObjectReference(nothing);
    c().picMain->FireMouseDown(2, 0, 0, 0);
    EXPECT_EQ(c().bMouseLocked, -1);
}

TEST_F(InputTest, PausedDeviceWhileCapturedKeepsTheLoopRunning) {
    Site();
    int frames = 0;
    headless->onPresent = [&](const RECT&) {
        ++frames;
        // Frames 3 and 4 have to arrive although the device is given up, as the resume happens in
        // frame 4.
        if (frames == 2) viewer->PauseComponent();
        if (frames == 4) {
            EXPECT_FLOAT_EQ(c().udtViewAngles.y, 0.0f);  // no motion read while paused
            viewer->ResumeComponent();
            headless->InjectMouseMotion(50, 0);
        }
        if (frames == 6) viewer->StopEngine();
    };
    viewer->StartEngine();
    // The bound turns an engine that stops presenting into a failed test instead of an endless
    // loop.
    for (int i = 0; i < 100000 && frames < 6; ++i) hosting::DoEvents();
    // Further passes let the stopped run finish, and would show any frame presented after the
    // sixth.
    for (int i = 0; i < 5; ++i) hosting::DoEvents();
    // The hook refers to the local frame counter, so it must be gone before this test returns.
    headless->onPresent = nullptr;
    EXPECT_EQ(frames, 6);
    EXPECT_FLOAT_EQ(c().udtViewAngles.y, 0.1f);  // turning resumed
    EXPECT_EQ(c().bEngineRunning, 0);
}

TEST_F(InputTest, NegativeHeadingsTurnToTheSameDirection) {
    Site();
    ASSERT_EQ(viewer->SetAngle(-90), com::S_OK);
    // The request is held one higher than the heading, -90 + 1 = -89, and 0 stands for no request,
    // as the check after the frame shows.
    EXPECT_EQ(c().lRequestedAnglePlusOne, -89);
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    EXPECT_EQ(c().lRequestedAnglePlusOne, 0);
    // -90 degrees comes out as 270, about 4.712 radians, so the stored yaw is not negative.
    EXPECT_NEAR(c().udtViewAngles.y, 270 * 2 * double(kPi) / 360, 1e-6);
}

}  // namespace
}  // namespace orvo::testing
