// Hotspots under the view centre, clicks on the view, and the Escape key.
#include "control/main_control.h"

namespace orvo {

// The hover step of the frame loop: picMain's pointer for what lies at the view centre.
// Not built yet: hotspot hit testing arrives with the input work, and until then a
// mouse-look frame leaves the pointer as it is.
void MainControl_ID6::HoverStep() {}

// Mouse-down on picMain: capture, hotspot click and the host menu. Not built yet (arrives
// with the input work); a press does nothing until then.
void MainControl_ID6::picMain_MouseDown(std::int16_t, std::int16_t, float, float) {}

// Key-down on the control: Escape releases the mouse and asks the host for its menu. Not
// built yet (arrives with the input work).
void MainControl_ID6::UserControl_KeyDown(std::int16_t&, std::int16_t) {}

}  // namespace orvo
