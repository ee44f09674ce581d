#pragma once
// The back end as the viewer host sees it: every call goes to the real back end (a desktop
// window, or the headless screen in tests), and the host gets a first look at what passes.
//   - Keys: the hosting runtime hands key presses to controls only, so the host's own keys
//     (Ctrl+Q, F11, zoom, the arrows, Enter) and the wheel are taken out here before the
//     message loop dispatches the rest; pointer moves are seen on their way.
//   - Arrow keys: while the host lets them turn the view, a held arrow adds motion to the
//     relative mouse device's counts, as a mouse moved steadily would.
//   - Resizes: the host's window is no form of the runtime's, so the host resizes it.
//   - Frames: each present and each pass of the message loop is timed, which gives the
//     frame rate and the share of render, present and wait (the loop's yield) in a frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "backend/backend.h"

namespace orvo {

// Seconds spent over some frames.
struct FrameTimes {
    std::uint64_t frames = 0;
    double render = 0, present = 0, wait = 0;
    double elapsed = 0;
};

// Virtual-key codes the host takes for itself.
inline constexpr std::int32_t kKeyEnter = 0x0D;
inline constexpr std::int32_t kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
inline constexpr std::int32_t kKeyPadPlus = 0x6B, kKeyPadMinus = 0x6D;
inline constexpr std::int32_t kKeyF11 = 0x7A;
inline constexpr std::int32_t kKeyPlus = 0xBB, kKeyMinus = 0xBD;  // the = + and - _ keys

// Relative mouse counts a second that a held arrow key adds: 0.002 radians a count, so
// 500 counts turn the view 1 radian (57 degrees) a second.
inline constexpr double kArrowCountsPerSecond = 500;

class ViewerBackend final : public backend::Backend {
public:
    explicit ViewerBackend(std::unique_ptr<backend::Backend> inner);

    backend::Backend& inner() { return *inner_; }

    // Whether Ctrl+Q was pressed since the start.
    bool QuitKeyPressed() const { return quitKey_; }
    // The host's own input since the last call (key downs of its keys, wheel notches, pointer
    // moves), oldest first.
    std::vector<backend::InputEvent> TakeHostInput() { return std::exchange(hostInput_, {}); }
    // Whether held arrow keys turn the view (while the view holds the pointer).
    void SetArrowTurning(bool on);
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
    void PresentedAgain(const RECT& region) override;
    std::uint64_t ScreenStamp() const override { return inner_->ScreenStamp(); }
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
    backend::MouseCounts ReadMouseCounts() override;
    std::vector<backend::InputEvent> TakeInput() override;
    bool WaitForEvents(double deadline) override { return inner_->WaitForEvents(deadline); }
    std::int32_t ShowMessageBox(const backend::MessageBoxRecord& box) override;
    double Now() const override { return inner_->Now(); }
    RECT WorkArea() override { return inner_->WorkArea(); }
    bool SetFullScreen(std::int32_t hwnd, bool on) override {
        return inner_->SetFullScreen(hwnd, on);
    }

private:
    // The present's share of the frame's times, for a present that began at `start`.
    void CountPresent(double start);

    std::unique_ptr<backend::Backend> inner_;
    bool quitKey_ = false;
    std::int32_t resizedWindow_ = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> resize_;
    std::uint64_t presents_ = 0;
    std::uint64_t boxes_ = 0;
    std::vector<backend::InputEvent> hostInput_;

    // Arrow keys held (left, up, right, down), and the counts they have made so far.
    bool arrowTurning_ = false;
    bool arrowsHeld_[4] = {};
    double arrowsSince_ = -1;  // when the counts were last taken while turning
    double arrowRestX_ = 0, arrowRestY_ = 0;

    // Frame timing: a frame runs from one present's end to the next's. Within it, the
    // yield runs from the pass's first look at the input to the host's end of pass.
    FrameTimes period_;
    double periodStart_ = -1;
    double lastPresentEnd_ = -1;
    double passStart_ = -1;
    double waitInFrame_ = 0;
};

}  // namespace orvo
