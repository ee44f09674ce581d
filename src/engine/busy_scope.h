#pragma once
// Marks a run sequence or a frame loop as under way for as long as it is on the stack. When
// the last one unwinds (normally or by a failure), what the control's Terminate deferred
// meanwhile is done: the rendering objects and the host's objects are released then, never
// under the code that still uses them.
//
// Re-entrant calls. Host code runs while a run or a frame loop is under way only inside the
// loop's yield, inside a modal message box the run shows (a failed reload, a failed Init or
// CleanUp) and inside Pause called from there. Wherever it arrives, a call has one outcome:
//
//   StartEngine                    clears EndNow only; the loop under way goes on, and no
//                                  run starts after it (the start timer is not enabled)
//   DoEngineSingleLoop, Init,      refused with "not available while the engine runs"
//   CleanUp, MainLoop              (0x800A03E9); nothing changes
//   the texture loaders            accepted: the texture is replaced between two frames,
//                                  the device and the surfaces stay
//   LoadPicture*, SetAngle,        recorded; served by the next frame
//   BltToPicBox, DoBltToPicMain
//   Pause                          accepted: waits, pumping; calls inside it as here
//   StopEngine, EndNow = True      the loop ends after the yield under way
//   Terminate (site or form        EndNow = True; the rendering objects and the host's
//   closed)                        objects are released when the last run or loop here
//                                  unwinds; a frame that finds its control closed (after
//                                  a modal box) ends at once
//   companion torn down            StopEngine: the loop ends after the yield
//   host drops its reference       the event under way (and the form) keep the control;
//                                  the run goes on until it is stopped
//   form resized                   the next present goes to the new rectangle, stretched
//                                  (0 x 0: nothing reaches the screen, the loop goes on);
//                                  a size beyond any screen is refused (E_INVALIDARG) and
//                                  the loop keeps the previous size
//
// Outside any run (also inside Pause called at the top level) every call is accepted.
#include "control/viewer/main_control.h"

namespace orvo {

struct BusyScope {
    BusyScope(MainControl_ID6& control, int MainControl_ID6::*depth) : c(control), counter(depth) {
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
