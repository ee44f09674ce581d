/*
 * Holds the window whose visible area limits blits onto the primary surface.
 */
#include "dx7/ddraw/clipper.h"

#include <string>

#include "dx7/fault.h"
#include "user32/user32.h"

void DirectDrawClipper::SetHWnd(std::int32_t hwnd) {
    constexpr std::string_view op = "DirectDrawClipper.SetHWnd";
    dx7::CheckFault(faults::Fault::DirectDrawClipper_SetHWnd);
    if (hwnd != 0 && !user32::IsWindow(hwnd))
        dx7::Fail(op, DDERR_INVALIDPARAMS, "window " + std::to_string(hwnd) + " does not exist");
    // Reached only for 0 or an existing window.
    hwnd_ = hwnd;
}
