// Cursor capture on the centre pixel of the view, and pausing the relative mouse device.
#include <cmath>

#include "com/core/error.h"
#include "control/viewer/main_control.h"
#include "hosting/screen.h"
#include "input/mod_apis.h"
#include "user32/user32.h"

namespace orvo {

void MainControl_ID6::LockMouse() {
    bMouseLocked = VARIANT_TRUE;
    ResetClickedHotspot();

    POINT corner{0, 0};
    if (!ClientToScreen(lMainHwnd, &corner)) com::Raise(com::E_FAIL, "ClientToScreen failed");
    // Width and height in pixels stay unrounded; the centre is floored towards minus infinity.
    const double wpx = double(static_cast<float>(picMain->Width())) /
                       hosting::Screen::TwipsPerPixelX();
    const double hpx = double(static_cast<float>(picMain->Height())) /
                       hosting::Screen::TwipsPerPixelY();
    std::int32_t cx = CheckedLong(std::floor(corner.x + wpx / 2));
    std::int32_t cy = CheckedLong(std::floor(corner.y + hpx / 2));
    std::int32_t right = CheckedLong(double(cx) + 1);
    std::int32_t bottom = CheckedLong(double(cy) + 1);
    ClipCursorToRect(cx, cy, right, bottom);
}

void MainControl_ID6::UnlockMouse() {
    ReleaseCursorClip();
    bMouseLocked = VARIANT_FALSE;
}

void MainControl_ID6::PauseComponent() {
    if (objDIMouse) objDIMouse->Unacquire();
    bComponentPaused = VARIANT_TRUE;
}

void MainControl_ID6::ResumeComponent() {
    if (objDIMouse) objDIMouse->Acquire();
    bComponentPaused = VARIANT_FALSE;
}

}  // namespace orvo
