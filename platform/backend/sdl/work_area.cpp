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
    const std::int32_t left = usable.Left + kFrameSide, top = usable.Top + kFrameTop;
    return RECT{left, top, std::max(left + 1, usable.Right - kFrameSide),
                std::max(top + 1, usable.Bottom - kFrameSide)};
}

}  // namespace backend::sdl
