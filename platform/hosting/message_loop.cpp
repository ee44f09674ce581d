/*
 * Runs the user-interface thread's work in passes. The state sits in one Loop object that nested
 * passes share, so a task, the hook or a quit request seen by an inner pass is seen by the outer
 * one too. Handlers run through RunReportingErrors, which keeps one failing handler from ending
 * the pass. Input goes first, then timers, tasks and the hook, and the cursor is updated last,
 * after handlers have had their chance to change it.
 */
#include "hosting/message_loop.h"

#include <deque>

#include "backend/backend.h"
#include "hosting/cursor.h"
#include "hosting/form.h"
#include "hosting/object_registry.h"
#include "hosting/picture_box.h"
#include "hosting/timer.h"
#include "hosting/unhandled_error.h"
#include "hosting/units.h"
#include "hosting/user_control.h"
#include "user32/user32.h"

namespace hosting {

namespace {

// Posted work with its place in the posting order, which RunTasks compares with the limit of a
// pass.
struct Task {
    std::uint64_t seq;
    std::function<void()> run;
};

struct Loop {
    int depth = 0;
    std::uint64_t passes = 0;
    std::uint64_t nextTask = 0;
    std::deque<Task> tasks;
    std::function<void()> hook;
    bool hookRunning = false;
    bool quit = false;
};

Loop& L() {
    static Loop loop;
    return loop;
}

void DispatchMouseDown(const backend::InputEvent& e) {
    HWND target = e.window;
    POINT at{e.x, e.y};
    if (target == 0) {
        // The window under the cursor, at the cursor's place in it.
        at = backend::Current().CursorPos();
        target = user32::WindowFromPoint(at);
        POINT origin{0, 0};
        ClientToScreen(target, &origin);
        // Screen to client coordinates: a cursor at (150, 90) over a window whose client area
        // starts at (100, 40) gives (50, 50). An event that names its window already carries
        // client coordinates.
        at = POINT{at.x - origin.x, at.y - origin.y};
    }
    PictureBox* raw = registry::BoxOf(target);
    if (!raw) return;
    // The registry holds a bare pointer, so this reference keeps the box alive if the handler
    // drops it.
    com::ComPtr<PictureBox> box(raw);
    user32::SetFocus(target);
    RunReportingErrors("MouseDown", [&] {
        box->FireMouseDown(static_cast<std::int16_t>(e.button), static_cast<std::int16_t>(e.shift),
                           static_cast<float>(PixelsToTwipsX(at.x)),
                           static_cast<float>(PixelsToTwipsY(at.y)));
    });
}

void DispatchKeyDown(const backend::InputEvent& e) {
    const HWND target = e.window != 0 ? e.window : user32::GetFocus();
    if (target == 0) return;
    UserControl* control = registry::ControlOwning(target);
    if (!control) return;
    RunReportingErrors("KeyDown", [&] {
        control->FireKeyDown(static_cast<std::int16_t>(e.keyCode),
                             static_cast<std::int16_t>(e.shift));
    });
}

void DispatchInput() {
    for (const backend::InputEvent& e : backend::Current().TakeInput()) {
        switch (e.kind) {
            case backend::InputEvent::Kind::MouseDown: DispatchMouseDown(e); break;
            case backend::InputEvent::Kind::KeyDown: DispatchKeyDown(e); break;
            // Just sets a flag for the host to poll; events after it in the batch are still
            // dispatched.
            case backend::InputEvent::Kind::Quit: L().quit = true; break;
            case backend::InputEvent::Kind::Resize:
                // The form follows its window, and its controls follow the form.
                if (Form* form = Form::OfWindow(e.window))
                    RunReportingErrors("Resize", [&] { form->Resize(e.x, e.y); });
                break;
            // Nothing hosted here has events for releases, pointer motion or the wheel (the
            // viewer reads motion from the relative mouse device).
            case backend::InputEvent::Kind::MouseUp:
            case backend::InputEvent::Kind::KeyUp:
            case backend::InputEvent::Kind::MouseMove:
            case backend::InputEvent::Kind::Wheel:
                break;
        }
    }
}

void FireDueTimers() {
    const double now = Now();
    // References first: a handler may destroy other timers, whose turn then passes.
    std::vector<com::ComPtr<Timer>> due;
    // Due times are judged against one reading of the clock, so a timer that falls due while
    // others run waits for a later pass.
    for (Timer* t : registry::Timers())
        if (t->DueAt(now)) due.emplace_back(t);
    for (const com::ComPtr<Timer>& t : due) {
        // An earlier handler of this pass may have disabled it or be running it.
        if (!t->DueAt(now)) continue;
        RunReportingErrors("Timer", [&] { t->Tick(Now()); });
    }
}

void RunTasks(std::uint64_t limit) {
    Loop& l = L();
    // Sequence numbers rise along the queue, so checking the front is enough. With a limit of 5,
    // tasks 3 and 4 run, and one posted by task 3 gets number 5 and waits.
    while (!l.tasks.empty() && l.tasks.front().seq < limit) {
        Task task = std::move(l.tasks.front());
        // Removed before it runs, so a nested pass started by the task goes on with the next one
        // instead of repeating it.
        l.tasks.pop_front();
        RunReportingErrors("PostTask", task.run);
    }
}

void RunHook() {
    Loop& l = L();
    if (!l.hook || l.hookRunning) return;
    auto hook = l.hook;  // the hook may replace or remove itself
    l.hookRunning = true;
    // Clears the flag on every way out, an exception included; left set, it would keep the hook
    // from running again.
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{l.hookRunning};
    RunReportingErrors("PassHook", hook);
}

}  // namespace

void DoEvents() {
    Loop& l = L();
    // Read before input and timers run, so work that their handlers post is left for a later pass.
    // A nested pass takes its own, higher limit and may run that work sooner.
    const std::uint64_t taskLimit = l.nextTask;
    ++l.depth;
    ++l.passes;
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } scope{l.depth};
    DispatchInput();
    FireDueTimers();
    RunTasks(taskLimit);
    RunHook();
    UpdateCursor();
}

double Now() { return backend::Current().Now(); }

bool WaitForEvents(double deadline) { return backend::Current().WaitForEvents(deadline); }

void PostTask(std::function<void()> task) {
    if (!task) return;
    Loop& l = L();
    // The counter isn't reset when tasks are discarded, so numbers aren't reused.
    l.tasks.push_back(Task{l.nextTask++, std::move(task)});
}

std::size_t DiscardPostedTasks() {
    // Moved out first: destroying a task may post another.
    std::deque<Task> gone = std::move(L().tasks);
    L().tasks.clear();
    return gone.size();
}

void SetPassHook(std::function<void()> hook) { L().hook = std::move(hook); }
int PassDepth() { return L().depth; }
std::uint64_t PassCount() { return L().passes; }
bool QuitRequested() { return L().quit; }
void ClearQuitRequest() { L().quit = false; }

}  // namespace hosting
