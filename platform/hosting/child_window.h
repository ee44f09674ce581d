#pragma once
// The window of a child control, placed in its parent's client area in twips and kept in
// whole pixels (see units.h). The place is remembered here, so that it can still be read
// after the window was destroyed with its user control.
#include <cstdint>
#include <functional>
#include <optional>

#include "hosting/export.h"
#include "user32/user32.h"

namespace hosting {

class ORVO_HOSTING_API ChildWindow {
public:
    ChildWindow(HWND parent, double leftTw, double topTw, double widthTw, double heightTw,
                bool visible = true);
    ~ChildWindow();
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    HWND hWnd() const { return hwnd_; }

    // Twips: whole pixels times twips per pixel.
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    // Each throws com::Error "Invalid property value" (380) for a negative width or height
    // and "Overflow" (6) for a place beyond 32-bit pixels; nothing changes then.
    void SetLeft(double tw) { Move(tw, {}, {}, {}); }
    void SetTop(double tw) { Move({}, tw, {}, {}); }
    void SetWidth(double tw) { Move({}, {}, tw, {}); }
    void SetHeight(double tw) { Move({}, {}, {}, tw); }
    // Values left out keep theirs.
    void Move(std::optional<double> left, std::optional<double> top, std::optional<double> width,
              std::optional<double> height);

    // Pixels, in the parent's client area.
    RECT PixelRect() const { return RECT{x_, y_, x_ + w_, y_ + h_}; }
    std::int32_t PixelWidth() const { return w_; }
    std::int32_t PixelHeight() const { return h_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    // Called with the new size in pixels before a move changes it; an error it throws
    // leaves everything as it was.
    std::function<void(std::int32_t width, std::int32_t height)> onResizing;
    // Called after the size in pixels changed.
    std::function<void()> onResized;

private:
    HWND hwnd_ = 0;
    std::int32_t x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    bool visible_ = true;
};

}  // namespace hosting
