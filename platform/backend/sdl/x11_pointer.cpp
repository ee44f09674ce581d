/*
 * Reads and moves the X pointer and totals its raw motion. The constructor selects raw motion on
 * the root window, and the events then wait on this connection until TakeRawMotion drains them
 * into whole counts, carrying fractions over to its next call. Query and Warp ask the server
 * directly, in root coordinates. MoveResizeWindow stands apart and uses the connection its caller
 * passes.
 */
#include "backend/sdl/x11_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace backend::sdl {

std::string NoDisplayMessage(const std::string& displayName) {
    if (displayName.empty())
        return "no X display: DISPLAY is not set (the desktop back end needs one; start an X "
               "server or Xvfb and set DISPLAY)";
    return "cannot open the X display '" + displayName + "' named by DISPLAY";
}

X11Pointer::X11Pointer(const std::string& displayName) {
    if (displayName.empty()) throw std::runtime_error(NoDisplayMessage(displayName));
    display_ = XOpenDisplay(displayName.c_str());
    if (!display_) throw std::runtime_error(NoDisplayMessage(displayName));

    int event = 0, error = 0, major = 2, minor = 0;
    // XInput 2 wants the client's version announced before it selects events; raw motion exists
    // from 2.0 on.
    if (XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error) &&
        XIQueryVersion(display_, &major, &minor) == Success) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawMotion);
        // Master devices only: selecting every device would also deliver the slave device's report
        // of the same motion and count it twice.
        XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
        XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
        XFlush(display_);
    } else {
        // XQueryExtension may have stored an opcode even though the version was refused; -1 keeps
        // HasRawMotion false.
        xiOpcode_ = -1;
    }
}

X11Pointer::~X11Pointer() {
    if (display_) XCloseDisplay(display_);
}

void MoveResizeWindow(Display* display, unsigned long window, const RECT& root) {
    // The sizes are cast to unsigned below, so a width of -5 would become about four billion, and
    // X rejects a zero size.
    if (!display || !window || root.Right <= root.Left || root.Bottom <= root.Top) return;
    XMoveResizeWindow(display, window, root.Left, root.Top, unsigned(root.Right - root.Left),
                      unsigned(root.Bottom - root.Top));
    XFlush(display);
}

SIZE X11Pointer::ScreenSize() const {
    const int screen = DefaultScreen(display_);
    return SIZE{DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

POINT X11Pointer::Query() const {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &winX,
                  &winY, &mask);
    return POINT{rootX, rootY};
}

void X11Pointer::Warp(POINT root) {
    // With no source window the move is unconditional, and the coordinates count from the root's
    // origin.
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, root.x, root.y);
    // Synced, so that a query or SDL's confinement that follows finds it there.
    XSync(display_, False);
}

X11Pointer::Counts X11Pointer::TakeRawMotion(bool counting) {
    double sumX = 0, sumY = 0;
    // XNextEvent blocks on an empty queue, so it is called only while events are pending.
    while (XPending(display_) > 0) {
        XEvent ev;
        XNextEvent(display_, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xiOpcode_) continue;
        if (!XGetEventData(display_, cookie)) continue;
        if (cookie->evtype == XI_RawMotion && counting) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            const double* value = raw->raw_values;
            // Only the valuators set in the mask have values, in order.
            for (int i = 0; i < raw->valuators.mask_len * 8 && i < 2; ++i) {
                // With only bit 1 set, the first value is the vertical one, so a clear bit must
                // not advance the pointer.
                if (!XIMaskIsSet(raw->valuators.mask, i)) continue;
                const double v = *value++;
                // A count beyond any real device's is a broken report: it is left out.
                if (std::isfinite(v) && std::fabs(v) < 1e9) (i == 0 ? sumX : sumY) += v;
            }
        }
        XFreeEventData(display_, cookie);
    }
    Counts out;
    if (!counting) {
        // The fractions go too, or motion from before the pause would leak into later counts.
        restX_ = restY_ = 0;
        return out;
    }
    // Bounded, so that a flood of reports between two readings cannot overflow.
    sumX = std::clamp(sumX + restX_, -1e15, 1e15);
    sumY = std::clamp(sumY + restY_, -1e15, 1e15);
    // Truncation is toward zero: -1.5 gives -1 and leaves -0.5. Two readings of 0.6 give 0, then 1
    // with about 0.2 left.
    const double wholeX = std::trunc(sumX), wholeY = std::trunc(sumY);
    restX_ = sumX - wholeX;
    restY_ = sumY - wholeY;
    out.dx = static_cast<std::int64_t>(wholeX);
    out.dy = static_cast<std::int64_t>(wholeY);
    return out;
}

}  // namespace backend::sdl
