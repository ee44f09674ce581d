#pragma once
// Marks a run sequence or a frame loop as under way for as long as it is on the stack. When
// the last one unwinds (normally or by a failure), what the control's Terminate deferred
// meanwhile is done: the rendering objects and the host's objects are released then, never
// under the code that still uses them.
#include "control/viewer/main_control.h"

namespace orvo {

struct BusyScope {
    BusyScope(MainControl_ID6& control, int MainControl_ID6::*depth)
        : c(control), counter(depth) {
        ++(c.*counter);
    }
    ~BusyScope() {
        --(c.*counter);
        c.EndOfBusyScope();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    MainControl_ID6& c;
    int MainControl_ID6::*counter;
};

}  // namespace orvo
