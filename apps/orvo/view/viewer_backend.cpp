/*
 * Stands between the message loop and the real back end, sorting input, mixing arrow motion into
 * the mouse counts and timing frames. TakeInput records which arrows are held, and ReadMouseCounts
 * turns that and the time since its last call into counts. TakeInput also opens a wait that
 * PassEnded closes; CountPresent then splits the time between two presents into present, wait and
 * render, and TakeFrameTimes hands over the sums. The times come from the inner back end's clock.
 */
#include "view/viewer_backend.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orvo {

namespace {
constexpr std::int32_t kKeyQ = 'Q';
constexpr std::int32_t kShiftControl = 2;
}  // namespace

ViewerBackend::ViewerBackend(std::unique_ptr<backend::Backend> inner) : inner_(std::move(inner)) {}

namespace {

bool IsArrow(std::int32_t key) { return key >= kKeyLeft && key <= kKeyDown; }

// Keys the host handles itself; the control only ever acts on Escape.
bool IsHostKey(std::int32_t key) {
    switch (key) {
        case kKeyEnter:
        case kKeyF11:
        case kKeyPlus:
        case kKeyMinus:
        case kKeyPadPlus:
        case kKeyPadMinus:
            return true;
        default:
            return IsArrow(key);
    }
}

}  // namespace

std::vector<backend::InputEvent> ViewerBackend::TakeInput() {
    using Kind = backend::InputEvent::Kind;
    passStart_ = inner_->Now();
    std::vector<backend::InputEvent> events = inner_->TakeInput();
    const auto quit = [](const backend::InputEvent& e) {
        return e.kind == Kind::KeyDown && e.keyCode == kKeyQ && (e.shift & kShiftControl) != 0;
    };
    const auto host = [](const backend::InputEvent& e) {
        return ((e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) && IsHostKey(e.keyCode)) ||
               e.kind == Kind::Wheel;
    };
    for (const backend::InputEvent& e : events) {
        if (quit(e)) quitKey_ = true;
        if (e.kind == Kind::Resize) {
            resizedWindow_ = e.window;
            resize_ = std::pair{e.x, e.y};
        }
        // The four arrow codes run on from kKeyLeft, so the difference is an index from 0 to 3.
        // Held state is kept even while turning is off, so a key released then does not turn the
        // view later.
        if ((e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) && IsArrow(e.keyCode))
            arrowsHeld_[e.keyCode - kKeyLeft] = e.kind == Kind::KeyDown;
        // Key ups of host keys are not kept here yet are erased below, so neither side gets them;
        // a pointer move goes to both.
        if ((host(e) && e.kind != Kind::KeyUp) || e.kind == Kind::MouseMove)
            hostInput_.push_back(e);
    }
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&](const backend::InputEvent& e) {
                                    return quit(e) || host(e) || e.kind == Kind::Resize;
                                }),
                 events.end());
    return events;
}

void ViewerBackend::SetArrowTurning(bool on) {
    if (on == arrowTurning_) return;
    arrowTurning_ = on;
    // The next read then counts no time, so a key held across the switch causes no jump.
    arrowsSince_ = -1;
    arrowRestX_ = arrowRestY_ = 0;
}

backend::MouseCounts ViewerBackend::ReadMouseCounts() {
    backend::MouseCounts counts = inner_->ReadMouseCounts();
    if (!arrowTurning_) return counts;
    const double now = inner_->Now();
    // At most a tenth of a second at a time: a stalled frame does not make the view jump.
    const double seconds = arrowsSince_ < 0 ? 0 : std::min(now - arrowsSince_, 0.1);
    arrowsSince_ = now;
    const int x = int(arrowsHeld_[2]) - int(arrowsHeld_[0]);
    const int y = int(arrowsHeld_[3]) - int(arrowsHeld_[1]);
    arrowRestX_ += x * kArrowCountsPerSecond * seconds;
    arrowRestY_ += y * kArrowCountsPerSecond * seconds;
    // Only whole counts go out and the fraction waits: 1.5 ms makes 0.75 counts, so the first read
    // adds 0 and the second 1, with 0.5 left over.
    const double wholeX = std::trunc(arrowRestX_), wholeY = std::trunc(arrowRestY_);
    arrowRestX_ -= wholeX;
    arrowRestY_ -= wholeY;
    // The sum is made in double and clamped, since adding in 32 bits could overflow.
    const auto add = [](std::int32_t c, double d) {
        return static_cast<std::int32_t>(std::clamp<double>(c + d, INT32_MIN, INT32_MAX));
    };
    counts.dx = add(counts.dx, wholeX);
    counts.dy = add(counts.dy, wholeY);
    return counts;
}

std::optional<std::pair<std::int32_t, std::int32_t>> ViewerBackend::TakeResize(
    std::int32_t window) {
    if (!resize_ || resizedWindow_ != window) return std::nullopt;
    return std::exchange(resize_, std::nullopt);
}

void ViewerBackend::PassEnded() {
    // Without a TakeInput since the last call there is no wait to close.
    if (passStart_ < 0) return;
    waitInFrame_ += inner_->Now() - passStart_;
    passStart_ = -1;
}

void ViewerBackend::Presented(const RECT& region) {
    const double start = inner_->Now();
    inner_->Presented(region);
    CountPresent(start);
}

void ViewerBackend::PresentedAgain(const RECT& region) {
    const double start = inner_->Now();
    inner_->PresentedAgain(region);
    CountPresent(start);
}

void ViewerBackend::CountPresent(double start) {
    const double end = inner_->Now();
    ++presents_;
    if (periodStart_ < 0) periodStart_ = end;
    if (lastPresentEnd_ >= 0) {
        const double frame = end - lastPresentEnd_;
        const double present = end - start;
        // A pass may span a present, so the wait is capped at what the present leaves of the
        // frame. A 16 ms frame with 3 of present and 4 of wait has 9 of render.
        const double wait = std::min(waitInFrame_, frame - present);
        ++period_.frames;
        period_.present += present;
        period_.wait += wait;
        period_.render += std::max(0.0, frame - present - wait);
    }
    lastPresentEnd_ = end;
    waitInFrame_ = 0;
}

std::int32_t ViewerBackend::ShowMessageBox(const backend::MessageBoxRecord& box) {
    ++boxes_;
    return inner_->ShowMessageBox(box);
}

FrameTimes ViewerBackend::TakeFrameTimes() {
    FrameTimes t = period_;
    const double now = inner_->Now();
    t.elapsed = periodStart_ < 0 ? 0 : now - periodStart_;
    period_ = FrameTimes{};
    // Before the first present there is no period; -1 lets CountPresent start it there.
    periodStart_ = lastPresentEnd_ >= 0 ? now : -1;
    return t;
}

}  // namespace orvo
