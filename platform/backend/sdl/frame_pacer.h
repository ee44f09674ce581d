#pragma once
// Presents paced to the display: at most one a refresh. A present that comes early waits for
// its slot (asleep, so a viewer at rest costs next to nothing); a late one goes at once and
// the slots start again from it, so a slow frame never makes the next ones hurry.
#include <algorithm>
#include <cstdint>

namespace backend::sdl {

class FramePacer {
public:
    // `refreshHz` as the display reports it; 0 or less (unknown) counts as 60.
    explicit FramePacer(std::int32_t refreshHz = 0) { SetRefresh(refreshHz); }

    void SetRefresh(std::int32_t refreshHz) { period_ = 1.0 / (refreshHz > 0 ? refreshHz : 60); }
    double Period() const { return period_; }

    // When the present asked for at `now` may go: `now` or the next free slot after it.
    // Taking a slot reserves it; the next one is a period later.
    double TakeSlot(double now) {
        const double slot = first_ ? now : std::max(now, next_);
        first_ = false;
        next_ = slot + period_;
        return slot;
    }

private:
    double period_ = 1.0 / 60;
    double next_ = 0;
    bool first_ = true;
};

}  // namespace backend::sdl
