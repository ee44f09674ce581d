// Pause: a busy wait that yields to the host between clock readings unless told not to.
#include "control/viewer/main_control.h"
#include "hosting/message_loop.h"

namespace orvo {

void MainControl_ID6::Pause(double dInterval, VARIANT_BOOL bNoDoEvents) {
    const double start = hosting::Now();
    double now = start;
    // The elapsed time is tested first: an interval already over returns without looking
    // at EndNow. Any non-zero EndNow stops the wait, unlike the frame loop.
    while (now - start < dInterval) {
        if (EndNow != 0) return;
        if (bNoDoEvents == VARIANT_FALSE) hosting::DoEvents();
        now = hosting::Now();
    }
}

}  // namespace orvo
