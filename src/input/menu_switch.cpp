// Escape and the mouse buttons switch between looking around and the host's menu.
#include "com/core/dispatch.h"
#include "control/viewer/main_control.h"

namespace orvo {

namespace {
constexpr std::int16_t kEscape = 27;
constexpr std::int16_t kRightButton = 2;
}  // namespace

void MainControl_ID6::CallMenu(const char* member) {
    // Skipped when the host has passed no action object, or an empty one.
    if (!vActionObject.IsObject() || !vActionObject.AsUnknown()) return;
    com::late::Call(vActionObject, member);
}

void MainControl_ID6::UserControl_KeyDown(std::int16_t& KeyCode, std::int16_t) {
    if (KeyCode != kEscape) return;
    UnlockMouse();
    if (objDIMouse) objDIMouse->Unacquire();
    CallMenu("ShowMenu");
}

void MainControl_ID6::picMain_MouseDown(std::int16_t Button, std::int16_t, float, float) {
    const bool captured = bMouseLocked == VARIANT_TRUE;
    if (Button == kRightButton) {
        if (captured) {
            UnlockMouse();
            if (objDIMouse) objDIMouse->Unacquire();
            CallMenu("ShowMenu");
        } else {
            LockMouse();
            if (objDIMouse) objDIMouse->Acquire();
            CallMenu("HideMenu");
        }
        return;
    }
    if (!captured) {
        // The press that captures the mouse never selects a hotspot.
        CallMenu("HideMenu");
        LockMouse();
        if (objDIMouse) objDIMouse->Acquire();
        return;
    }
    HotspotClick();
}

}  // namespace orvo
