#pragma once
// The back end as the viewer host sees it: every call goes to the real back end (a desktop
// window, or the headless screen in tests), and the host gets a first look at what passes.
//   - Keys: the hosting runtime hands key presses to controls only, so the host's own
//     shortcut, Ctrl+Q, is taken out here before the message loop dispatches the rest.
//   - Resizes: the host's window is no form of the runtime's, so the host resizes it.
//   - Frames: each present and each pass of the message loop is timed, which gives the
//     frame rate and the share of render, present and wait (the loop's yield) in a frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "backend/backend.h"

namespace orvo {

// Seconds spent over some frames.
struct FrameTimes {
    std::uint64_t frames = 0;
    double render = 0, present = 0, wait = 0;
    double elapsed = 0;
};

class ViewerBackend final : public backend::Backend {
public:
    explicit ViewerBackend(std::unique_ptr<backend::Backend> inner);

    backend::Backend& inner() { return *inner_; }

    // Whether Ctrl+Q was pressed since the start.
    bool QuitKeyPressed() const { return quitKey_; }
    // The newest client size the user gave a top-level window by resizing it, taken once.
    // (The message loop resizes forms; the viewer host's window is its own.)
    std::optional<std::pair<std::int32_t, std::int32_t>> TakeResize(std::int32_t window);
    // Presents since the start, and message boxes shown.
    std::uint64_t Presents() const { return presents_; }
    std::uint64_t MessageBoxesShown() const { return boxes_; }
    // The host calls this at the end of its work in each pass: the yield ends there.
    void PassEnded();
    // The times gathered since the last call, which starts a new period.
    FrameTimes TakeFrameTimes();

    std::string_view Name() const override { return inner_->Name(); }
    backend::Pixels& Screen() override { return inner_->Screen(); }
    std::int32_t DotsPerInchX() const override { return inner_->DotsPerInchX(); }
    std::int32_t DotsPerInchY() const override { return inner_->DotsPerInchY(); }
    void Presented(const RECT& region) override;
    void WindowChanged(const backend::WindowSnapshot& window) override {
        inner_->WindowChanged(window);
    }
    POINT CursorPos() const override { return inner_->CursorPos(); }
    void SetCursorPos(POINT p) override { inner_->SetCursorPos(p); }
    void SetCursorClip(const std::optional<RECT>& clip) override { inner_->SetCursorClip(clip); }
    std::optional<RECT> CursorClip() const override { return inner_->CursorClip(); }
    void SetCursorShape(std::int32_t pointer, const backend::CursorImage* custom) override {
        inner_->SetCursorShape(pointer, custom);
    }
    backend::MouseCounts ReadMouseCounts() override { return inner_->ReadMouseCounts(); }
    std::vector<backend::InputEvent> TakeInput() override;
    bool WaitForEvents(double deadline) override { return inner_->WaitForEvents(deadline); }
    std::int32_t ShowMessageBox(const backend::MessageBoxRecord& box) override;
    double Now() const override { return inner_->Now(); }

private:
    std::unique_ptr<backend::Backend> inner_;
    bool quitKey_ = false;
    std::int32_t resizedWindow_ = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> resize_;
    std::uint64_t presents_ = 0;
    std::uint64_t boxes_ = 0;

    // Frame timing: a frame runs from one present's end to the next's. Within it, the
    // yield runs from the pass's first look at the input to the host's end of pass.
    FrameTimes period_;
    double periodStart_ = -1;
    double lastPresentEnd_ = -1;
    double passStart_ = -1;
    double waitInFrame_ = 0;
};

}  // namespace orvo
