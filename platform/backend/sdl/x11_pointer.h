#pragma once
// What SDL cannot do with the X pointer, done on a connection of our own: where the pointer
// really is, putting it somewhere, and the raw (unaccelerated) motion of the pointing devices.
#include <cstdint>
#include <string>

#include "backend/geometry.h"

using Display = struct _XDisplay;

namespace backend::sdl {

class X11Pointer {
public:
    // Opens `displayName` (empty: DISPLAY); throws std::runtime_error naming DISPLAY when
    // there is no display to open.
    explicit X11Pointer(const std::string& displayName);
    ~X11Pointer();
    X11Pointer(const X11Pointer&) = delete;
    X11Pointer& operator=(const X11Pointer&) = delete;

    SIZE ScreenSize() const;
    // Where the pointer is on the root window, asked of the server (SDL's own idea of it may
    // be stale while the pointer is held).
    POINT Query() const;
    // Puts the pointer on a root pixel. Warps make no raw motion.
    void Warp(POINT root);

    // Raw motion counted since the last call; with `counting` false what arrived is dropped.
    struct Counts {
        std::int64_t dx = 0, dy = 0;
    };
    Counts TakeRawMotion(bool counting);
    // Whether the server has raw motion events (XInput 2.0 or later).
    bool HasRawMotion() const { return xiOpcode_ >= 0; }

private:
    Display* display_ = nullptr;
    int xiOpcode_ = -1;
    double restX_ = 0, restY_ = 0;  // fractions of a count from devices that report them
};

// Puts a top-level X window at a root rectangle on `display` (SDL's own connection, so that
// SDL hears of the change), as a window manager would: a bare X server has none to do it.
void MoveResizeWindow(Display* display, unsigned long window, const RECT& root);

// The message a host prints when there is no display (names DISPLAY).
std::string NoDisplayMessage(const std::string& displayName);

}  // namespace backend::sdl
