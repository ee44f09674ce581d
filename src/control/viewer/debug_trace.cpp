// DebugTrace: fixed markers at fixed points of the run. Nothing is shown or kept; the marker
// goes to the debugger's output channel, which only a listener (a debugger, the script
// container's `trace debug`) ever sees.
#include "control/viewer/main_control.h"
#include "hosting/debug_output.h"

namespace orvo {

void MainControl_ID6::DebugTrace(std::string_view sMessage) {
    if (traceObserver) traceObserver(sMessage);
    hosting::OutputDebugText(sMessage);
}

}  // namespace orvo
