#pragma once
// The live hosting objects that the message loop dispatches to: timers, picture boxes by
// window and user controls by window. Objects enter in their constructors and leave in their
// destructors.
#include <vector>

#include "hosting/export.h"
#include "user32/user32.h"

namespace hosting {

class Timer;
class PictureBox;
class UserControl;

namespace registry {

ORVO_HOSTING_API void Add(Timer* timer);
ORVO_HOSTING_API void Remove(Timer* timer);
ORVO_HOSTING_API std::vector<Timer*> Timers();  // in creation order

ORVO_HOSTING_API void Add(HWND hwnd, PictureBox* box);
ORVO_HOSTING_API void Remove(HWND hwnd, PictureBox* box);
ORVO_HOSTING_API PictureBox* BoxOf(HWND hwnd);

ORVO_HOSTING_API void Add(HWND hwnd, UserControl* control);
ORVO_HOSTING_API void Remove(HWND hwnd, UserControl* control);
// The user control whose window is `hwnd` or one of its ancestors.
ORVO_HOSTING_API UserControl* ControlOwning(HWND hwnd);

}  // namespace registry
}  // namespace hosting
