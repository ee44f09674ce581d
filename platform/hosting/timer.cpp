/*
 * Keeps a countdown as a start time and compares it with the clock reading the caller passes in.
 * DueAt only answers; Tick restarts the countdown and then runs the handler. Both setters move the
 * start time, and the registry holds the timer from construction to destruction.
 */
#include "hosting/timer.h"

#include "hosting/errors.h"
#include "hosting/message_loop.h"
#include "hosting/object_registry.h"
#include "hosting/owner_link.h"

namespace hosting {

Timer::Timer(std::int32_t intervalMs, bool enabled) {
    SetInterval(intervalMs);
    SetEnabled(enabled);
    // Registered last: an interval out of range throws above, and no half-built timer is left in
    // the registry.
    registry::Add(this);
}

Timer::~Timer() { registry::Remove(this); }

void Timer::SetInterval(std::int32_t intervalMs) {
    if (intervalMs < 0 || intervalMs > 65535) RaiseInvalidPropertyValue();
    interval_ = intervalMs;
    start_ = Now();
    if (onIntervalWritten) {
        // A copy: the callback may replace itself.
        auto written = onIntervalWritten;
        written(intervalMs);
    }
}

void Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled) start_ = Now();
}

bool Timer::DueAt(double now) const {
    // In milliseconds, with a microsecond to spare for the clock's rounding.
    return enabled_ && interval_ > 0 && !running_ && (now - start_) * 1000.0 >= interval_ - 1e-3;
}

void Timer::Tick(double now) {
    if (running_) return;
    // Counted from this tick, not from the due time: at interval 50, a tick due at 10.05 but run
    // at 10.07 is next due at 10.12.
    start_ = now;
    if (!onTimer) return;
    // The handler may drop the last reference to this timer, yet `done` still writes running_
    // afterwards; being declared later, it is destroyed before `keep`.
    com::ComPtr<Timer> keep(this);
    com::ComPtr<com::IUnknown> keepOwner = owner_ ? owner_->Keep() : nullptr;
    auto handler = onTimer;  // the handler may replace itself while it runs
    running_ = true;
    // A destructor resets the flag, so a handler that throws does not leave the timer blocked.
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{running_};
    handler();
}

const com::DispatchTable<Timer>& Timer::Table() {
    static const com::DispatchTable<Timer> table(
        "Timer", iid, com::TYPEFLAG_FDISPATCHABLE,
        {
            com::Property<&Timer::Enabled, &Timer::SetEnabled>("Enabled", 0),
            com::Property<&Timer::Interval, &Timer::SetInterval>("Interval", 1),
            com::Get<&Timer::Name>("Name", 2),
        });
    return table;
}

com::ComPtr<Timer> CreateTimer(std::int32_t intervalMs, bool enabled) {
    return com::Make<Timer>(intervalMs, enabled);
}

}  // namespace hosting
