/*
 * Keeps a child window's place in whole pixels while callers give and read twips. Input is
 * converted and checked, then stored, then passed to user32. The getters convert the stored pixels
 * back, so they need no live window and may return a slightly different value from the one set.
 */
#include "hosting/child_window.h"

#include <cstdint>

#include "com/core/error.h"
#include "hosting/errors.h"
#include "hosting/units.h"

namespace hosting {

namespace {
std::int32_t Size(double tw, bool horizontal) {
    // Written as a negated comparison so that NaN is refused along with negative sizes.
    if (!(tw >= 0)) RaiseInvalidPropertyValue();
    return horizontal ? TwipsToPixelsX(tw) : TwipsToPixelsY(tw);
}
// The far edge must be a 32-bit pixel coordinate too.
void CheckEdge(std::int32_t at, std::int32_t size) {
    // Summed in 64 bits because a 32-bit sum could itself overflow: 2147483000 plus 1000 gives
    // 2147484000, above 2147483647, and raises.
    if (std::int64_t{at} + size > INT32_MAX) com::Raise(com::CTL_E_OVERFLOW);
}
}  // namespace

ChildWindow::ChildWindow(HWND parent, double leftTw, double topTw, double widthTw,
                         double heightTw, bool visible)
    : x_(TwipsToPixelsX(leftTw)),
      y_(TwipsToPixelsY(topTw)),
      w_(Size(widthTw, true)),
      h_(Size(heightTw, false)),
      visible_(visible) {
    // These checks come before the window is created: a constructor that throws never runs the
    // destructor, so nothing would destroy the window.
    CheckEdge(x_, w_);
    CheckEdge(y_, h_);
    if (parent == 0 || !user32::IsWindow(parent))
        com::Raise(com::E_INVALIDARG, "The container window does not exist");
    hwnd_ = user32::CreateWindow(parent, x_, y_, w_, h_, visible);
    if (!hwnd_) com::Raise(com::E_FAIL, "The window could not be created");
}

ChildWindow::~ChildWindow() { user32::DestroyWindow(hwnd_); }

float ChildWindow::Left() const { return static_cast<float>(PixelsToTwipsX(x_)); }
float ChildWindow::Top() const { return static_cast<float>(PixelsToTwipsY(y_)); }
float ChildWindow::Width() const { return static_cast<float>(PixelsToTwipsX(w_)); }
float ChildWindow::Height() const { return static_cast<float>(PixelsToTwipsY(h_)); }

void ChildWindow::Move(std::optional<double> left, std::optional<double> top,
                       std::optional<double> width, std::optional<double> height) {
    // Every value is checked before anything changes.
    const std::int32_t x = left ? TwipsToPixelsX(*left) : x_;
    const std::int32_t y = top ? TwipsToPixelsY(*top) : y_;
    const std::int32_t w = width ? Size(*width, true) : w_;
    const std::int32_t h = height ? Size(*height, false) : h_;
    CheckEdge(x, w);
    CheckEdge(y, h);
    // Compared in pixels, so a change in twips that converts to the same pixel size runs neither
    // callback.
    const bool resized = w != w_ || h != h_;
    if (resized && onResizing) onResizing(w, h);
    x_ = x;
    y_ = y;
    w_ = w;
    h_ = h;
    user32::MoveWindow(hwnd_, x_, y_, w_, h_);
    if (resized && onResized) onResized();
}

void ChildWindow::SetVisible(bool visible) {
    visible_ = visible;
    user32::ShowWindow(hwnd_, visible);
}

}  // namespace hosting
