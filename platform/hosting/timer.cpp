#include "hosting/timer.h"

#include "hosting/message_loop.h"
#include "hosting/errors.h"
#include "hosting/object_registry.h"
#include "hosting/owner_link.h"

namespace hosting {

Timer::Timer(std::int32_t intervalMs, bool enabled) {
    SetInterval(intervalMs);
    SetEnabled(enabled);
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
    start_ = now;
    if (!onTimer) return;
    com::ComPtr<Timer> keep(this);
    com::ComPtr<com::IUnknown> keepOwner = owner_ ? owner_->Keep() : nullptr;
    auto handler = onTimer;  // the handler may replace itself while it runs
    running_ = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{running_};
    handler();
}

namespace {
enum : com::DISPID { kEnabled = 0, kInterval = 1, kName = 2 };
}

const com::DispatchTable<Timer>& Timer::Table() {
    using namespace members;
    using com::MemberKind;
    using com::Variant;
    static const com::InterfaceInfo info = [] {
        com::InterfaceInfo i{"Timer", iid, com::TYPEFLAG_FDISPATCHABLE, {}};
        Property(i.members, "Enabled", kEnabled, com::VT_BOOL);
        Property(i.members, "Interval", kInterval, com::VT_I4);
        i.members.push_back(Get("Name", kName, com::VT_BSTR));
        return i;
    }();
    static const com::DispatchTable<Timer> table(
        info,
        {
            {kEnabled, MemberKind::PropertyGet,
             [](Timer& t, com::DispArgs&, Variant* r) {
                 *r = Variant::Bool(t.Enabled());
                 return com::S_OK;
             }},
            {kEnabled, MemberKind::PropertyPut,
             [](Timer& t, com::DispArgs& a, Variant*) {
                 t.SetEnabled(a.Bool(0) != 0);
                 return com::S_OK;
             }},
            {kInterval, MemberKind::PropertyGet,
             [](Timer& t, com::DispArgs&, Variant* r) {
                 *r = Variant(t.Interval());
                 return com::S_OK;
             }},
            {kInterval, MemberKind::PropertyPut,
             [](Timer& t, com::DispArgs& a, Variant*) {
                 t.SetInterval(a.I4(0));
                 return com::S_OK;
             }},
            {kName, MemberKind::PropertyGet,
             [](Timer& t, com::DispArgs&, Variant* r) {
                 *r = Variant(t.Name());
                 return com::S_OK;
             }},
        });
    return table;
}

com::ComPtr<Timer> CreateTimer(std::int32_t intervalMs, bool enabled) {
    return com::Make<Timer>(intervalMs, enabled);
}

}  // namespace hosting
