#include "backend/sdl/work_area.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace backend::sdl {

bool WindowManagerRuns(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) return false;
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    const bool runs = XGetSelectionOwner(display, atom) != None;
    XCloseDisplay(display);
    return runs;
}

RECT LessFrame(const RECT& usable, bool managed) {
    if (!managed) return usable;
    // A window manager puts the frame, not the client area, where the window was placed.
    return RECT{usable.Left, usable.Top, std::max(usable.Left + 1, usable.Right - 2 * kFrameSide),
                std::max(usable.Top + 1, usable.Bottom - kFrameTop - kFrameSide)};
}

}  // namespace backend::sdl
