#pragma once
// The message loop of the user-interface thread, one pass at a time.
//
// DoEvents makes one pass:
//   1. dispatches the input the back end has waiting: a mouse press to the picture box whose
//      window it targets, or that is under the cursor when it names none (the box also takes
//      the focus); a key press to the user control owning the target window, or the focused
//      window when the event names none;
//   2. fires each enabled timer that is due, each at most once, none whose handler is running;
//   3. runs the posted tasks that were queued before the pass began, oldest first;
//   4. calls the pass hook once (not while the hook itself is running);
//   5. brings the cursor shape up to date.
// Passes nest: a handler may call DoEvents (the engine's frame loop does, inside a timer
// tick). The object whose event runs is held by a counted reference until the event returns.
// An error leaving an event, a task or the hook goes to ReportUnhandledError and the pass
// goes on.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "hosting/export.h"

namespace hosting {

ORVO_HOSTING_API void DoEvents();

// Seconds of the platform's steady clock, the one timers count: what the system reads time by.
ORVO_HOSTING_API double Now();
// Idles until the back end has input waiting or Now() reaches `deadline`, without a pass.
// True when input is waiting.
ORVO_HOSTING_API bool WaitForEvents(double deadline);

// Queues work for a later pass.
ORVO_HOSTING_API void PostTask(std::function<void()> task);
// Drops every task still queued, unrun (for a host or a test starting afresh); returns how
// many there were.
ORVO_HOSTING_API std::size_t DiscardPostedTasks();

// The host program's per-pass work (it runs one line of its script per pass); nullptr
// removes it.
ORVO_HOSTING_API void SetPassHook(std::function<void()> hook);

// DoEvents calls now on the stack, and passes made since the program started.
ORVO_HOSTING_API int PassDepth();
ORVO_HOSTING_API std::uint64_t PassCount();

// Whether the back end delivered a request to quit (its window was closed).
ORVO_HOSTING_API bool QuitRequested();
ORVO_HOSTING_API void ClearQuitRequest();

}  // namespace hosting
