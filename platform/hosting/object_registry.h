#pragma once
// The live hosting objects that the message loop dispatches to: timers, picture boxes by
// window and user controls by window. Objects enter in their constructors and leave in their
// destructors.
#include <vector>

#include "user32/user32.h"

namespace hosting {

class Timer;
class PictureBox;
class UserControl;

namespace registry {

void Add(Timer* timer);
void Remove(Timer* timer);
std::vector<Timer*> Timers();  // in creation order

void Add(HWND hwnd, PictureBox* box);
void Remove(HWND hwnd, PictureBox* box);
PictureBox* BoxOf(HWND hwnd);

void Add(HWND hwnd, UserControl* control);
void Remove(HWND hwnd, UserControl* control);
// The user control whose window is `hwnd` or one of its ancestors.
UserControl* ControlOwning(HWND hwnd);

}  // namespace registry
}  // namespace hosting
