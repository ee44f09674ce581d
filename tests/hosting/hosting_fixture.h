#pragma once
// A headless screen whose clock the test moves, and fresh hosting state per test.
#include <gtest/gtest.h>

#include <memory>

#include "backend/headless/headless.h"
#include "hosting/message_loop.h"
#include "hosting/unhandled_error.h"

namespace hosting::testing {

// The headless back end with a clock that moves only when the test says so.
class ClockBackend final : public backend::Backend {
public:
    explicit ClockBackend(backend::HeadlessOptions options) : inner(options) {}
    std::string_view Name() const override { return "test-clock"; }
    backend::Pixels& Screen() override { return inner.Screen(); }
    std::int32_t DotsPerInchX() const override { return inner.DotsPerInchX(); }
    std::int32_t DotsPerInchY() const override { return inner.DotsPerInchY(); }
    void Presented(const RECT& r) override { inner.Presented(r); }
    void WindowChanged(const backend::WindowSnapshot& w) override { inner.WindowChanged(w); }
    POINT CursorPos() const override { return inner.CursorPos(); }
    void SetCursorPos(POINT p) override { inner.SetCursorPos(p); }
    void SetCursorClip(const std::optional<RECT>& c) override { inner.SetCursorClip(c); }
    std::optional<RECT> CursorClip() const override { return inner.CursorClip(); }
    void SetCursorShape(std::int32_t p, const backend::CursorImage* c) override {
        inner.SetCursorShape(p, c);
    }
    backend::MouseCounts ReadMouseCounts() override { return inner.ReadMouseCounts(); }
    std::vector<backend::InputEvent> TakeInput() override { return inner.TakeInput(); }
    // The test's clock does not move by itself: a wait only looks.
    bool WaitForEvents(double) override { return inner.WaitForEvents(0); }
    std::int32_t ShowMessageBox(const backend::MessageBoxRecord& b) override {
        return inner.ShowMessageBox(b);
    }
    double Now() const override { return now; }

    backend::Headless inner;
    double now = 1000.0;
};

class HostingTest : public ::testing::Test {
protected:
    void SetUp() override { Install(96); }
    void TearDown() override {
        SetPassHook(nullptr);
        SetUnhandledErrorHandler(nullptr);
        // Tasks a test left behind do not reach the next one.
        for (int i = 0; i < 3; ++i) DoEvents();
    }
    void Install(std::int32_t dpi) {
        auto b = std::make_unique<ClockBackend>(backend::HeadlessOptions{640, 480, dpi});
        clock = b.get();
        backend::Install(std::move(b));
    }
    backend::Headless& screen() { return clock->inner; }
    void Advance(double ms) { clock->now += ms / 1000.0; }

    ClockBackend* clock = nullptr;
};

}  // namespace hosting::testing
