// Windows, their screen rectangles and visibility, and the snapshots the back end is given.
#include <gtest/gtest.h>

#include "backend/headless/headless.h"
#include "user32/user32.h"

namespace {

// Gives each test a new headless back end and destroys its windows afterwards. The headless
// pointer only observes what Install took over.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend::Install(std::make_unique<backend::Headless>(backend::HeadlessOptions{800, 600, 96}));
        headless = backend::CurrentHeadless();
    }
    void TearDown() override {
        for (HWND w : made) user32::DestroyWindow(w);
        // Lifts any cursor clip, so none carries over into the next test.
        ClipCursor(nullptr);
    }
    HWND Make(HWND parent, int x, int y, int w, int h, bool visible = true) {
        const HWND hwnd = user32::CreateWindow(parent, x, y, w, h, visible);
        // Only top-level windows are noted, as destroying one takes its children with it.
        if (parent == 0) made.push_back(hwnd);
        return hwnd;
    }
    backend::Headless* headless = nullptr;
    std::vector<HWND> made;
};

TEST_F(WindowsTest, ChildRectanglesAddUpTheirParentsAlsoOffTheScreen) {
    const HWND form = Make(0, -1000, 50, 400, 300);
    const HWND child = Make(form, 30, 20, 101, 80);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(child, &r));
    // Left is -1000 + 30 and top 50 + 20; the child's size of 101 x 80 then gives right -869 and
    // bottom 150.
    EXPECT_EQ(r, (RECT{-970, 70, -869, 150}));
    POINT p{0, 0};
    ASSERT_TRUE(ClientToScreen(child, &p));
    EXPECT_EQ(p, (POINT{-970, 70}));
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r, (RECT{0, 0, 101, 80}));

    // Moving the parent carries the child; reparenting keeps the position in the new parent.
    user32::MoveWindow(form, 10, 10, 400, 300);
    GetWindowRect(child, &r);
    // The child keeps its offset of 30 in the form, now at 10; under the other window at 500 it
    // becomes 530.
    EXPECT_EQ(r.Left, 40);
    const HWND other = Make(0, 500, 0, 200, 200);
    ASSERT_TRUE(user32::SetParent(child, other));
    GetWindowRect(child, &r);
    EXPECT_EQ(r.Left, 530);
    EXPECT_FALSE(user32::SetParent(other, child));  // no window becomes its own ancestor
}

TEST_F(WindowsTest, VisiblePartIsClippedByTheParents) {
    const HWND form = Make(0, 100, 100, 200, 100);
    const HWND child = Make(form, 150, -20, 100, 100);
    // Unclipped, the child spans 250 to 350 across and 80 to 180 down. The form ends at 300 and
    // begins at 100, which cuts the right and the top.
    EXPECT_EQ(user32::GetVisibleRect(child), (RECT{250, 100, 300, 180}));
    user32::ShowWindow(form, false);
    // The child's own visible flag was not touched; a hidden parent is enough to hide it.
    EXPECT_FALSE(user32::IsWindowVisible(child));
    EXPECT_TRUE(user32::IsEmpty(user32::GetVisibleRect(child)));
}

TEST_F(WindowsTest, WindowFromPointFindsTheDeepestVisibleWindow) {
    const HWND form = Make(0, 0, 0, 300, 300);
    const HWND a = Make(form, 10, 10, 100, 100);
    const HWND b = Make(a, 20, 20, 30, 30);
    Make(form, 200, 200, 50, 50, false);  // hidden: not found
    // On the screen b covers 30 to 60 both ways, inside a, which covers 10 to 110. So 35 hits b
    // and 15 only a.
    EXPECT_EQ(user32::WindowFromPoint(POINT{35, 35}), b);
    EXPECT_EQ(user32::WindowFromPoint(POINT{15, 15}), a);
    // The point lies within the hidden child, so the search falls back to the form beneath it.
    EXPECT_EQ(user32::WindowFromPoint(POINT{210, 210}), form);
    EXPECT_EQ(user32::WindowFromPoint(POINT{500, 500}), 0);
}

TEST_F(WindowsTest, DestroyingAWindowDestroysItsChildren) {
    const HWND form = Make(0, 0, 0, 100, 100);
    const HWND child = Make(form, 0, 0, 10, 10);
    user32::DestroyWindow(form);
    EXPECT_FALSE(user32::IsWindow(child));
    RECT r{};
    EXPECT_FALSE(GetWindowRect(child, &r));
    POINT p{};
    EXPECT_FALSE(ClientToScreen(child, &p));
    // The form's handle is dead by now, so it cannot serve as a parent.
    EXPECT_EQ(user32::CreateWindow(form, 0, 0, 1, 1), 0);  // no parent, no window
}

TEST_F(WindowsTest, TheBackEndSeesEachWindowAsItIsNow) {
    const HWND form = Make(0, 100, 50, 400, 300);
    const HWND child = Make(form, 30, 20, 100, 80);
    ASSERT_TRUE(user32::SetWindowText(form, "Viewer"));
    EXPECT_EQ(user32::GetWindowText(form), "Viewer");
    // Asks the back end afresh at each call and returns a copy, so a later expectation never reads
    // an old snapshot. The at() throws for an unknown window, hence count() after the destruction
    // below.
    auto seen = [&](HWND hwnd) { return headless->Windows().at(hwnd); };
    EXPECT_EQ(seen(form).title, "Viewer");
    EXPECT_EQ(seen(child).parent, form);
    EXPECT_EQ(seen(child).screen, (RECT{130, 70, 230, 150}));

    // A move or a hide of the parent reaches its children's snapshots too.
    user32::MoveWindow(form, 0, 0, 400, 300);
    // With the form at the origin, the child's screen position equals its offset of 30, 20.
    EXPECT_EQ(seen(child).screen, (RECT{30, 20, 130, 100}));
    user32::ShowWindow(form, false);
    EXPECT_FALSE(seen(form).visible);
    EXPECT_FALSE(seen(child).visible);
    user32::ShowWindow(form, true);
    // The child was never hidden itself, so showing the form is enough to bring it back.
    EXPECT_TRUE(seen(child).visible);

    user32::DestroyWindow(form);
    EXPECT_EQ(headless->Windows().count(form), 0u);
    EXPECT_EQ(headless->Windows().count(child), 0u);
    EXPECT_FALSE(user32::SetWindowText(form, "gone"));
    // The form is already destroyed; emptying the list keeps TearDown from passing its dead handle
    // to DestroyWindow again.
    made.clear();
}

}  // namespace
