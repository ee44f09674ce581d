/*
 * Maps windows to live objects and lists the timers, for the message loop to look up. The pointers
 * are not counted, so an object must remove itself before it dies.
 */
#include "hosting/object_registry.h"

#include <algorithm>
#include <map>

namespace hosting::registry {

namespace {
struct Registry {
    std::vector<Timer*> timers;
    std::map<HWND, PictureBox*> boxes;
    std::map<HWND, UserControl*> controls;
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

void Add(Timer* timer) { R().timers.push_back(timer); }
void Remove(Timer* timer) { std::erase(R().timers, timer); }
// A copy, so timers may come and go while a caller walks it.
std::vector<Timer*> Timers() { return R().timers; }

void Add(HWND hwnd, PictureBox* box) { R().boxes[hwnd] = box; }
void Remove(HWND hwnd, PictureBox* box) {
    auto it = R().boxes.find(hwnd);
    // Erased only if the entry is still this box's: a newer box under the same handle stays.
    if (it != R().boxes.end() && it->second == box) R().boxes.erase(it);
}
PictureBox* BoxOf(HWND hwnd) {
    auto it = R().boxes.find(hwnd);
    return it == R().boxes.end() ? nullptr : it->second;
}

void Add(HWND hwnd, UserControl* control) { R().controls[hwnd] = control; }
void Remove(HWND hwnd, UserControl* control) {
    auto it = R().controls.find(hwnd);
    if (it != R().controls.end() && it->second == control) R().controls.erase(it);
}
UserControl* ControlOwning(HWND hwnd) {
    // Climbs from the window through its parents, so the nearest registered control wins; nested
    // controls each get their own children's keys.
    for (HWND w = hwnd; w != 0; w = user32::GetParent(w)) {
        auto it = R().controls.find(w);
        if (it != R().controls.end()) return it->second;
    }
    return nullptr;
}

}  // namespace hosting::registry
