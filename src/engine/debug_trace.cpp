// DebugTrace: fixed markers at fixed points of the run; nothing is shown, written or kept.
#include "control/viewer/main_control.h"

namespace orvo {

void MainControl_ID6::DebugTrace(std::string_view sMessage) {
    if (traceObserver) traceObserver(sMessage);
}

}  // namespace orvo
