#pragma once
// The desktop back end: top-level windows are real X windows made with SDL2, the screen's
// pixels are presented into them, and the pointer, the relative mouse and message boxes are
// the desktop's. Where SDL cannot do the job (holding the pointer, raw motion) Xlib and
// XInput2 do it on a connection of their own.
//
// Screen coordinates are the host's: a top-level window sits where the host put it, and
// where the window manager really shows it is an offset the back end adds for the pointer.
#include <memory>

#include "backend/backend.h"
#include "backend/export.h"

namespace backend {

class ORVO_BACKEND_API Sdl final : public Backend {
public:
    // Opens the display named by DISPLAY. Throws std::runtime_error with a one-line message
    // naming DISPLAY when there is none, or when SDL cannot start on it, and
    // std::logic_error while another one is open (SDL's video is one per process).
    Sdl();
    ~Sdl() override;
    Sdl(const Sdl&) = delete;
    Sdl& operator=(const Sdl&) = delete;

    std::string_view Name() const override { return "sdl"; }
    Pixels& Screen() override;
    std::int32_t DotsPerInchX() const override { return 96; }
    std::int32_t DotsPerInchY() const override { return 96; }
    // Paced: at most one present a display refresh; an early one sleeps until its slot.
    void Presented(const RECT& region) override;
    // Only presents write on this screen: the stamp is their count.
    std::uint64_t ScreenStamp() const override;
    // Paints only a window that moved on the screen since it was painted last.
    void PresentedAgain(const RECT& region) override;
    void WindowChanged(const WindowSnapshot& window) override;

    POINT CursorPos() const override;
    void SetCursorPos(POINT p) override;
    void SetCursorClip(const std::optional<RECT>& clip) override;
    std::optional<RECT> CursorClip() const override;
    void SetCursorShape(std::int32_t pointer, const CursorImage* custom) override;

    MouseCounts ReadMouseCounts() override;
    std::vector<InputEvent> TakeInput() override;
    bool WaitForEvents(double deadline) override;
    // Modal: the pointer is freed while the box shows and held again after it. SDL runs the
    // box in a loop of its own, so nothing of the host runs meanwhile: no timers, no frames,
    // no repaint of the host's windows (they are painted again when it closes); input meant
    // for the host's windows waits in the queue.
    std::int32_t ShowMessageBox(const MessageBoxRecord& box) override;
    double Now() const override;
    // The first display's usable bounds, less a margin for the frame when a window manager
    // runs (a bare X server draws none).
    RECT WorkArea() override;
    // The window fills the screen of the display it is on, without a change of mode.
    bool SetFullScreen(std::int32_t hwnd, bool on) override;

    // The X window showing a top-level window, 0 while it has none.
    unsigned long XWindowOf(std::int32_t hwnd) const;
    // Whether a top-level window has the keyboard focus.
    bool HasFocus(std::int32_t hwnd) const;
    std::uint64_t PresentCount() const;
    // Seconds between two presents: one refresh of the display (60 Hz where it reports none).
    double FramePeriod() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace backend
