#pragma once
// Windows with parents, client areas and screen positions; cursor position and clip.
// Windows here have no frame: a window's rectangle is its client area.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "user32/rect.h"

using HWND = std::int32_t;  // 0 is no window
using BOOL = std::int32_t;

namespace user32 {

// Creates a window at (x, y) of its parent's client area (screen coordinates for a
// top-level window, parent 0), w x h pixels.
HWND CreateWindow(HWND parent, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  bool visible = true);
void DestroyWindow(HWND hwnd);  // and its children
bool IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
// Moves a window under another parent (0: top level), keeping its position in the new parent.
bool SetParent(HWND hwnd, HWND parent);
// The deepest visible window under a screen point, or 0.
HWND WindowFromPoint(POINT screenPoint);
bool MoveWindow(HWND hwnd, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
bool ShowWindow(HWND hwnd, bool visible);
bool IsWindowVisible(HWND hwnd);  // visible itself and all its ancestors
// The part of the window that can be seen: its screen rectangle clipped by its ancestors'.
RECT GetVisibleRect(HWND hwnd);

// The window's title (a top-level window's caption on a desktop).
bool SetWindowText(HWND hwnd, std::string_view title);
std::string GetWindowText(HWND hwnd);

// The keyboard focus, for key events.
void SetFocus(HWND hwnd);
HWND GetFocus();

}  // namespace user32

// The old platform's calls, by their names.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL SetRect(RECT* rect, std::int32_t left, std::int32_t top, std::int32_t right,
             std::int32_t bottom);
BOOL ClipCursor(const RECT* rect);  // nullptr frees the cursor
BOOL GetClipCursor(RECT* rect);     // the screen when nothing clips
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(std::int32_t x, std::int32_t y);
