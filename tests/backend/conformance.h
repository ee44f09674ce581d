#pragma once
// What every back end must do, whatever is underneath: one typed suite, instantiated once per
// back end with a driver that acts as the user would on it.
//
// A driver D provides:
//   static std::unique_ptr<backend::Backend> Make();     a fresh back end
//   static void Motion(backend::Backend&, int dx, int dy);   the user moves the mouse
//   static void Key(backend::Backend&, const backend::WindowSnapshot&, int keyCode);
//   static void Click(backend::Backend&, const backend::WindowSnapshot&, int button, POINT client);
//   static void AnswerNextMessageBox(backend::Backend&);  the user will press OK on the next box
// Input may arrive later than the driver's call (a real desktop delivers it asynchronously):
// the suite waits for it with WaitForEvents, up to a few seconds.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "backend/backend.h"

namespace backend::conformance {

template <typename Driver>
class BackendConformance : public ::testing::Test {
protected:
    void SetUp() override { backend_ = Driver::Make(); }
    void TearDown() override {
        if (backend_) backend_->SetCursorClip(std::nullopt);
    }

    // A visible top-level window, as user32 would describe it.
    WindowSnapshot ShowWindow(std::int32_t hwnd, RECT screen, const char* title = "conformance") {
        WindowSnapshot w;
        w.hwnd = hwnd;
        w.screen = screen;
        w.visible = true;
        w.title = title;
        backend_->WindowChanged(w);
        return w;
    }

    // Input taken until `count` presses (mouse or key downs) have arrived or time is up.
    std::vector<InputEvent> TakePresses(std::size_t count, double seconds = 5.0) {
        std::vector<InputEvent> presses;
        const double deadline = backend_->Now() + seconds;
        while (presses.size() < count && backend_->Now() < deadline) {
            backend_->WaitForEvents(deadline);
            for (const InputEvent& e : backend_->TakeInput())
                if (e.kind == InputEvent::Kind::MouseDown || e.kind == InputEvent::Kind::KeyDown)
                    presses.push_back(e);
        }
        return presses;
    }

    std::unique_ptr<Backend> backend_;
};

TYPED_TEST_SUITE_P(BackendConformance);

TYPED_TEST_P(BackendConformance, DescribesItsScreen) {
    Backend& b = *this->backend_;
    EXPECT_FALSE(b.Name().empty());
    const Pixels& screen = b.Screen();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    EXPECT_EQ(screen.data.size(), std::size_t(screen.width) * std::size_t(screen.height));
    EXPECT_GT(b.DotsPerInchX(), 0);
    EXPECT_GT(b.DotsPerInchY(), 0);
}

TYPED_TEST_P(BackendConformance, TheCursorCannotLeaveTheClipNorTheScreen) {
    Backend& b = *this->backend_;
    const std::int32_t w = b.Screen().width, h = b.Screen().height;
    const RECT clip{w / 2, h / 2, w / 2 + 1, h / 2 + 1};
    b.SetCursorClip(clip);
    EXPECT_EQ(b.CursorClip(), std::optional<RECT>(clip));
    EXPECT_EQ(b.CursorPos(), (POINT{w / 2, h / 2}));  // pulled inside at once
    b.SetCursorPos(POINT{0, h - 1});
    EXPECT_EQ(b.CursorPos(), (POINT{w / 2, h / 2}));

    b.SetCursorClip(std::nullopt);
    EXPECT_FALSE(b.CursorClip().has_value());
    b.SetCursorPos(POINT{w - 20, h - 10});
    EXPECT_EQ(b.CursorPos(), (POINT{w - 20, h - 10}));
    b.SetCursorPos(POINT{w + 5000, -4});  // the screen still bounds it
    EXPECT_EQ(b.CursorPos(), (POINT{w - 1, 0}));
}

TYPED_TEST_P(BackendConformance, RelativeMotionIsCountedOnceAndReadOnce) {
    Backend& b = *this->backend_;
    (void)b.ReadMouseCounts();  // whatever came before the test
    TypeParam::Motion(b, 3, -4);
    TypeParam::Motion(b, 7, 1);
    std::int64_t dx = 0, dy = 0;
    const double deadline = b.Now() + 5.0;
    while ((dx != 10 || dy != -3) && b.Now() < deadline) {
        const MouseCounts counts = b.ReadMouseCounts();
        dx += counts.dx;
        dy += counts.dy;
        if (dx != 10 || dy != -3) b.WaitForEvents(b.Now() + 0.01);
    }
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, -3);
    const MouseCounts again = b.ReadMouseCounts();
    EXPECT_EQ(again.dx, 0);
    EXPECT_EQ(again.dy, 0);
}

TYPED_TEST_P(BackendConformance, PressesArriveInOrderForTheirWindow) {
    Backend& b = *this->backend_;
    const WindowSnapshot form = this->ShowWindow(0x10010, RECT{100, 80, 420, 320});
    b.Presented(form.screen);
    TypeParam::Key(b, form, 27);
    TypeParam::Click(b, form, 1, POINT{40, 30});
    const std::vector<InputEvent> presses = this->TakePresses(2);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(presses[0].keyCode, 27);
    EXPECT_EQ(presses[1].kind, InputEvent::Kind::MouseDown);
    EXPECT_EQ(presses[1].button, 1);
    EXPECT_EQ(presses[1].window, form.hwnd);
    EXPECT_EQ((POINT{presses[1].x, presses[1].y}), (POINT{40, 30}));
    // Taken once: nothing is left.
    EXPECT_TRUE(this->TakePresses(1, 0.05).empty());

    WindowSnapshot gone = form;
    gone.destroyed = true;
    b.WindowChanged(gone);
}

TYPED_TEST_P(BackendConformance, WaitingEndsAtTheDeadlineOrWithInput) {
    Backend& b = *this->backend_;
    (void)b.TakeInput();
    const double before = b.Now();
    EXPECT_FALSE(b.WaitForEvents(before - 1.0));  // a deadline passed only looks
    const double deadline = b.Now() + 0.03;
    EXPECT_FALSE(b.WaitForEvents(deadline));
    const double after = b.Now();
    EXPECT_GE(after, deadline);
    EXPECT_GE(after, before);  // a steady clock

    const WindowSnapshot form = this->ShowWindow(0x10012, RECT{0, 0, 200, 100});
    TypeParam::Key(b, form, 65);
    EXPECT_TRUE(b.WaitForEvents(b.Now() + 5.0));
    EXPECT_FALSE(b.TakeInput().empty());
}

TYPED_TEST_P(BackendConformance, AMessageBoxReturnsTheButtonPressed) {
    Backend& b = *this->backend_;
    b.SetCursorClip(RECT{10, 10, 11, 11});
    TypeParam::AnswerNextMessageBox(b);
    EXPECT_EQ(b.ShowMessageBox({"conformance", "press OK", 0}), 1);
}

// The host learns the new size from a Resize and moves its window to it, as it does when the
// user resizes one.
TYPED_TEST_P(BackendConformance, FullScreenFillsTheScreenAndGivesTheOldSizeBack) {
    Backend& b = *this->backend_;
    WindowSnapshot form = this->ShowWindow(0x10014, RECT{60, 40, 380, 280});
    b.Presented(form.screen);
    EXPECT_FALSE(b.SetFullScreen(0x7fff1, true)) << "a window it does not know";
    const auto resized = [&](SIZE want) {
        const double deadline = b.Now() + 5.0;
        std::optional<SIZE> last;
        while (b.Now() < deadline && !(last && *last == want)) {
            b.WaitForEvents(b.Now() + 0.02);
            for (const InputEvent& e : b.TakeInput())
                if (e.kind == InputEvent::Kind::Resize && e.window == form.hwnd)
                    last = SIZE{e.x, e.y};
        }
        if (last) {
            form.screen.Right = form.screen.Left + last->cx;
            form.screen.Bottom = form.screen.Top + last->cy;
            b.WindowChanged(form);
        }
        return last;
    };
    ASSERT_TRUE(b.SetFullScreen(form.hwnd, true));
    EXPECT_EQ(resized(SIZE{b.Screen().width, b.Screen().height}),
              std::optional<SIZE>(SIZE{b.Screen().width, b.Screen().height}));
    ASSERT_TRUE(b.SetFullScreen(form.hwnd, false));
    EXPECT_EQ(resized(SIZE{320, 240}), std::optional<SIZE>(SIZE{320, 240}));

    WindowSnapshot gone = form;
    gone.destroyed = true;
    b.WindowChanged(gone);
}

REGISTER_TYPED_TEST_SUITE_P(BackendConformance, DescribesItsScreen,
                            TheCursorCannotLeaveTheClipNorTheScreen,
                            RelativeMotionIsCountedOnceAndReadOnce,
                            PressesArriveInOrderForTheirWindow, WaitingEndsAtTheDeadlineOrWithInput,
                            AMessageBoxReturnsTheButtonPressed,
                            FullScreenFillsTheScreenAndGivesTheOldSizeBack);

}  // namespace backend::conformance
