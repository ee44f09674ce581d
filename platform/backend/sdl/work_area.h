#pragma once
// Where a window opens wholly on screen: the display's usable part less the frame a window
// manager draws around the client area (before a window is mapped its frame is unknown, so a
// margin that holds the usual title bar and borders stands for it).
#include <cstdint>
#include <string>

#include "backend/geometry.h"

namespace backend::sdl {

// The margin kept for a window manager's frame: its title bar above, borders elsewhere.
inline constexpr std::int32_t kFrameTop = 40, kFrameSide = 8;

// Whether a window manager runs on the default screen of `displayName`: it holds the screen's
// WM_Sn selection. False when the display cannot be opened.
bool WindowManagerRuns(const std::string& displayName);

// `usable` less the frame's margin when `managed`, at the same top left: a window manager
// puts a window's frame where the window was placed, so a client area of this size placed
// there shows wholly. Never smaller than a pixel.
RECT LessFrame(const RECT& usable, bool managed);

}  // namespace backend::sdl
