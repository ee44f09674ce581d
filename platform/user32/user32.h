#pragma once
// Windows with parents, client areas and screen positions; cursor position and clip.
// Windows here have no frame: a window's rectangle is its client area.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "user32/export.h"
#include "user32/rect.h"

using HWND = std::int32_t;  // 0 is no window
using BOOL = std::int32_t;

namespace user32 {

// Creates a window at (x, y) of its parent's client area (screen coordinates for a
// top-level window, parent 0), w x h pixels.
ORVO_USER32_API HWND CreateWindow(HWND parent, std::int32_t x, std::int32_t y, std::int32_t w,
                                  std::int32_t h, bool visible = true);
ORVO_USER32_API void DestroyWindow(HWND hwnd);  // and its children
ORVO_USER32_API bool IsWindow(HWND hwnd);
ORVO_USER32_API HWND GetParent(HWND hwnd);
// Moves a window under another parent (0: top level), keeping its position in the new parent.
ORVO_USER32_API bool SetParent(HWND hwnd, HWND parent);
// The deepest visible window under a screen point, or 0.
ORVO_USER32_API HWND WindowFromPoint(POINT screenPoint);
ORVO_USER32_API bool MoveWindow(HWND hwnd, std::int32_t x, std::int32_t y, std::int32_t w,
                                std::int32_t h);
ORVO_USER32_API bool ShowWindow(HWND hwnd, bool visible);
ORVO_USER32_API bool IsWindowVisible(HWND hwnd);  // visible itself and all its ancestors
// The part of the window that can be seen: its screen rectangle clipped by its ancestors'.
ORVO_USER32_API RECT GetVisibleRect(HWND hwnd);

// The window's title (a top-level window's caption on a desktop).
ORVO_USER32_API bool SetWindowText(HWND hwnd, std::string_view title);
ORVO_USER32_API std::string GetWindowText(HWND hwnd);

// The keyboard focus, for key events.
ORVO_USER32_API void SetFocus(HWND hwnd);
ORVO_USER32_API HWND GetFocus();

}  // namespace user32

// The old platform's calls, by their names.
ORVO_USER32_API BOOL GetWindowRect(HWND hwnd, RECT* rect);
ORVO_USER32_API BOOL GetClientRect(HWND hwnd, RECT* rect);
ORVO_USER32_API BOOL ClientToScreen(HWND hwnd, POINT* point);
ORVO_USER32_API BOOL SetRect(RECT* rect, std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom);
ORVO_USER32_API BOOL ClipCursor(const RECT* rect);  // nullptr frees the cursor
ORVO_USER32_API BOOL GetClipCursor(RECT* rect);     // the screen when nothing clips
ORVO_USER32_API BOOL GetCursorPos(POINT* point);
ORVO_USER32_API BOOL SetCursorPos(std::int32_t x, std::int32_t y);
