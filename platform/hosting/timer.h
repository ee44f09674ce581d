#pragma once
// The timer control: fires its Timer event from the message loop every Interval milliseconds
// while it is enabled.
//
// As the old runtime's timer: Interval 0 never fires; enabling it or writing Interval starts
// the countdown again; a tick is due once Interval milliseconds of the back end's clock have
// passed since that start or since the last tick, and fires in the next pass of the message
// loop (at most once a pass, with no catching up on missed ticks). The handler is never
// re-entered: a pass nested inside it skips this timer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hosting/dispatch_object.h"
#include "hosting/export.h"

namespace hosting {

struct OwnerLink;

class ORVO_HOSTING_API Timer final : public DispatchObject<Timer> {
public:
    static constexpr com::IID iid{0x6B1D3C20, 0x52E1, 0x4F0B, {0x9A, 0x31, 0x0C, 0x5E, 0x11, 0x70, 0x20, 0x02}};

    Timer(std::int32_t intervalMs, bool enabled);
    ~Timer() override;

    std::int32_t Interval() const { return interval_; }
    // 0 to 65535; other values throw com::Error "Invalid property value" (380).
    void SetInterval(std::int32_t intervalMs);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The Timer event.
    std::function<void()> onTimer;
    // Called with the new value whenever Interval is written, by C++ or late-bound.
    std::function<void(std::int32_t)> onIntervalWritten;

    // For the message loop: whether a tick is due at `now` (seconds of the back end's clock),
    // and the tick itself (runs onTimer unless the handler is already running).
    bool DueAt(double now) const;
    void Tick(double now);
    bool Running() const { return running_; }

    // The object kept alive while the handler runs (the user control's automation object).
    void SetOwnerLink(std::shared_ptr<OwnerLink> link) { owner_ = std::move(link); }

    static const com::DispatchTable<Timer>& Table();

private:
    std::int32_t interval_ = 0;
    bool enabled_ = false;
    bool running_ = false;
    double start_ = 0;  // the countdown's start, seconds
    std::string name_;
    std::shared_ptr<OwnerLink> owner_;
};

ORVO_HOSTING_API com::ComPtr<Timer> CreateTimer(std::int32_t intervalMs, bool enabled);

}  // namespace hosting
