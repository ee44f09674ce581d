#pragma once
// The headless back end: a screen in memory, input injected by tests or scripts, every
// message box recorded and answered at once.
#include <deque>
#include <functional>
#include <map>

#include "backend/backend.h"
#include "backend/export.h"

namespace backend {

struct HeadlessOptions {
    std::int32_t screenWidth = 1280;
    std::int32_t screenHeight = 1024;
    std::int32_t dpi = 96;  // 15 twips a pixel
};

class ORVO_BACKEND_API Headless final : public Backend {
public:
    explicit Headless(HeadlessOptions options = {});

    std::string_view Name() const override { return "headless"; }
    Pixels& Screen() override { return screen_; }
    std::int32_t DotsPerInchX() const override { return options_.dpi; }
    std::int32_t DotsPerInchY() const override { return options_.dpi; }
    void Presented(const RECT& region) override;
    // The count of presents: whoever writes on this screen presents what it wrote.
    std::uint64_t ScreenStamp() const override { return presents_ + 1; }
    void WindowChanged(const WindowSnapshot& window) override;

    POINT CursorPos() const override { return cursor_; }
    void SetCursorPos(POINT p) override;
    void SetCursorClip(const std::optional<RECT>& clip) override;
    std::optional<RECT> CursorClip() const override { return clip_; }
    void SetCursorShape(std::int32_t pointer, const CursorImage* custom) override;

    MouseCounts ReadMouseCounts() override;
    std::vector<InputEvent> TakeInput() override;
    bool WaitForEvents(double deadline) override;
    std::int32_t ShowMessageBox(const MessageBoxRecord& box) override;
    double Now() const override;
    // Queues the Resize a desktop would send: to the screen's size, and back to the size the
    // window had before.
    bool SetFullScreen(std::int32_t hwnd, bool on) override;

    // What tests and scripts use.
    void InjectMouseMotion(std::int32_t dx, std::int32_t dy, std::int32_t dz = 0);
    void InjectInput(const InputEvent& event);
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }
    std::int32_t CursorShape() const { return pointer_; }
    const std::optional<CursorImage>& CustomCursor() const { return custom_; }
    std::uint64_t PresentCount() const { return presents_; }
    // The windows as the last snapshots described them, destroyed ones dropped.
    const std::map<std::int32_t, WindowSnapshot>& Windows() const { return windows_; }

    // Observers, called as things happen (the script container prints them).
    std::function<void(const RECT&)> onPresent;
    std::function<void(const MessageBoxRecord&)> onMessageBox;
    std::function<void(const std::optional<RECT>&)> onClipChanged;
    std::function<void(std::int32_t)> onCursorShape;

private:
    void KeepCursorInClip();

    HeadlessOptions options_;
    Pixels screen_;
    POINT cursor_{};
    std::optional<RECT> clip_;
    std::int32_t pointer_ = 0;
    std::optional<CursorImage> custom_;
    std::int64_t pendingX_ = 0, pendingY_ = 0, pendingZ_ = 0;  // clamped to 32 bits when read
    std::deque<InputEvent> input_;
    std::vector<MessageBoxRecord> boxes_;
    std::uint64_t presents_ = 0;
    std::map<std::int32_t, WindowSnapshot> windows_;
    std::map<std::int32_t, SIZE> beforeFullScreen_;  // the client size to go back to
};

// The headless back end in use, or nullptr when another back end (or none) is installed.
ORVO_BACKEND_API Headless* CurrentHeadless();

}  // namespace backend
