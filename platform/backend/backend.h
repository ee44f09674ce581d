#pragma once
// The back-end contract: where pixels, cursor, input and dialogs really go. The platform
// layers above are written once; a back end (headless, or a desktop window) decides what
// happens underneath. This header includes nothing above it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/export.h"
#include "backend/geometry.h"

namespace backend {

// 32-bit pixels, 0x00RRGGBB, rows top to bottom.
struct ORVO_BACKEND_API Pixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> data;

    Pixels() = default;
    Pixels(std::int32_t w, std::int32_t h, std::uint32_t fill = 0);
    std::uint32_t& at(std::int32_t x, std::int32_t y) { return data[std::size_t(y) * width + x]; }
    std::uint32_t at(std::int32_t x, std::int32_t y) const {
        return data[std::size_t(y) * width + x];
    }
};

// A custom cursor picture (32-bit ARGB, alpha 0 transparent) with its hot spot.
struct CursorImage {
    Pixels argb;
    std::int32_t hotX = 0;
    std::int32_t hotY = 0;
};

// What the relative mouse device counted since it was last read.
struct MouseCounts {
    std::int32_t dx = 0, dy = 0, dz = 0;
    std::array<std::uint8_t, 4> buttons{};
};

// Input that the back end delivers to windows; the hosting message loop dispatches it.
struct InputEvent {
    // Resize: a top-level window's client area changed size (the user resized it, or it went
    // to or from full screen); x, y are its new client width and height.
    enum class Kind {
        MouseDown,
        MouseUp,
        KeyDown,
        KeyUp,
        Quit,
        MouseMove,
        Wheel,
        Resize
    } kind = Kind::MouseDown;
    std::int32_t window = 0;  // target window handle; 0 for the one under the cursor / focused
    std::int32_t button = 0;  // 1 left, 2 right, 4 middle (for a move: the buttons held)
    std::int32_t shift = 0;   // 1 shift, 2 control, 4 alt
    std::int32_t x = 0, y = 0;  // client pixels
    std::int32_t keyCode = 0;
    std::int32_t wheel = 0;  // Wheel: 120 a notch, positive away from the user
};

struct MessageBoxRecord {
    std::string caption;
    std::string text;
    std::int32_t style = 0;
};

// What a back end needs of a window, handed over whenever the window changes, so that a back
// end never asks the window manager above it.
struct WindowSnapshot {
    std::int32_t hwnd = 0;
    std::int32_t parent = 0;  // 0 for a top-level window
    RECT screen{};            // its rectangle (the client area) in screen pixels
    bool visible = false;     // shown itself and every ancestor shown
    bool destroyed = false;   // the window is gone: forget it
    std::string title;
};

class ORVO_BACKEND_API Backend {
public:
    virtual ~Backend() = default;
    virtual std::string_view Name() const = 0;

    // The screen: its pixels are the primary surface.
    virtual Pixels& Screen() = 0;
    virtual std::int32_t DotsPerInchX() const = 0;
    virtual std::int32_t DotsPerInchY() const = 0;
    // A region of the screen has new pixels (a present). Whoever writes on the screen says
    // so here.
    virtual void Presented(const RECT& region) = 0;
    // A number that changes at every present and whenever the screen may have changed by
    // other means, so that a writer finding it as it left it knows its pixels are still
    // there. 0: the back end does not keep one (writers then assume nothing).
    virtual std::uint64_t ScreenStamp() const { return 0; }
    // A present of a region that holds the pixels of the last present of it, nothing having
    // presented since (the screen's stamp is as that present left it): paced and counted as
    // a present, but the back end need not look at the pixels again.
    virtual void PresentedAgain(const RECT& region) { Presented(region); }

    // A window was created, moved, shown, hidden, renamed, re-parented or destroyed.
    virtual void WindowChanged(const WindowSnapshot& window) = 0;

    // The cursor, in screen pixels. The clip is global and the back end holds the cursor
    // inside it (right and bottom exclusive).
    virtual POINT CursorPos() const = 0;
    virtual void SetCursorPos(POINT p) = 0;
    virtual void SetCursorClip(const std::optional<RECT>& clip) = 0;
    virtual std::optional<RECT> CursorClip() const = 0;
    // Pointer codes: 0 default, 1 arrow, 2 cross-hair, 13 arrow with hourglass, 99 custom.
    virtual void SetCursorShape(std::int32_t pointer, const CursorImage* custom) = 0;

    // Relative mouse motion and buttons accumulated since the previous call.
    virtual MouseCounts ReadMouseCounts() = 0;

    // Input waiting to be dispatched, oldest first; the queue is emptied.
    virtual std::vector<InputEvent> TakeInput() = 0;
    // Blocks until input is waiting or Now() reaches `deadline`; true when input is waiting.
    // A deadline already passed only looks.
    virtual bool WaitForEvents(double deadline) = 0;

    // A modal message box; returns the button pressed (1 = OK).
    virtual std::int32_t ShowMessageBox(const MessageBoxRecord& box) = 0;

    // Seconds of a steady clock, never running backwards.
    virtual double Now() const = 0;

    // Where a top-level window fits wholly on screen, in screen pixels: a window placed at its
    // top left with a client area of its size shows wholly, frame and all. The display's
    // usable part (panels and docks left out) less a window manager's frame; the whole
    // screen where there is neither.
    virtual RECT WorkArea() {
        const Pixels& screen = Screen();
        return RECT{0, 0, screen.width, screen.height};
    }

    // Shows a top-level window on the whole screen (on) or back at its size before (off).
    // Its new client size then arrives as a Resize event for it. False when the back end
    // cannot, or does not know the window.
    virtual bool SetFullScreen(std::int32_t /*hwnd*/, bool /*on*/) { return false; }
};

// The back end in use. The host installs one before anything draws; until then this throws
// std::logic_error.
ORVO_BACKEND_API Backend& Current();
// Whether a back end is installed.
ORVO_BACKEND_API bool Installed();
// Installs a back end (nullptr removes it); returns the previous one.
ORVO_BACKEND_API std::unique_ptr<Backend> Install(std::unique_ptr<Backend> backend);

}  // namespace backend
