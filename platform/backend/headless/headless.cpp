/*
 * Stands in for a desktop with plain memory: calls change fields, and observers that are set hear
 * of presents, clips, pointer codes and message boxes. Injected events and full-screen resizes
 * share one queue, which TakeInput empties in order, while injected motion adds up apart from it
 * until ReadMouseCounts. Full screen only queues a Resize; the window's recorded rectangle changes
 * when WindowChanged brings a new snapshot.
 */
#include "backend/headless/headless.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>
#include <utility>

namespace backend {

Headless::Headless(HeadlessOptions options)
    : options_(options), screen_(options.screenWidth, options.screenHeight, 0) {}

void Headless::Presented(const RECT& region) {
    ++presents_;
    if (onPresent) onPresent(region);
}

void Headless::WindowChanged(const WindowSnapshot& window) {
    if (window.destroyed) {
        windows_.erase(window.hwnd);
        // Without this, a later window with the same handle would count as already on the whole
        // screen.
        beforeFullScreen_.erase(window.hwnd);
    } else {
        windows_[window.hwnd] = window;
    }
}

void Headless::SetCursorPos(POINT p) {
    cursor_ = p;
    KeepCursorInClip();
}

void Headless::SetCursorClip(const std::optional<RECT>& clip) {
    clip_ = clip;
    KeepCursorInClip();
    if (onClipChanged) onClipChanged(clip_);
}

void Headless::KeepCursorInClip() {
    // Right and bottom are exclusive, so a 1280-wide screen stops x at 1279. A clip is not cut to
    // the screen, so one lying outside it takes the cursor there.
    cursor_ = ClampInto(cursor_, clip_ ? *clip_ : RECT{0, 0, screen_.width, screen_.height});
}

void Headless::SetCursorShape(std::int32_t pointer, const CursorImage* custom) {
    // Only the code is compared: a new picture under the same code replaces custom_ without a call
    // to the observer.
    const bool changed = pointer != pointer_;
    pointer_ = pointer;
    if (custom)
        custom_ = *custom;
    else
        custom_.reset();
    if (changed && onCursorShape) onCursorShape(pointer);
}

MouseCounts Headless::ReadMouseCounts() {
    auto take = [](std::int64_t& v) {
        const auto out = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
        // The whole sum is dropped, including what the clamp cut off.
        v = 0;
        return out;
    };
    MouseCounts counts;
    counts.dx = take(pendingX_);
    counts.dy = take(pendingY_);
    counts.dz = take(pendingZ_);
    return counts;
}

void Headless::InjectMouseMotion(std::int32_t dx, std::int32_t dy, std::int32_t dz) {
    pendingX_ += dx;
    pendingY_ += dy;
    pendingZ_ += dz;
}

void Headless::InjectInput(const InputEvent& event) { input_.push_back(event); }

std::vector<InputEvent> Headless::TakeInput() {
    std::vector<InputEvent> out(input_.begin(), input_.end());
    input_.clear();
    return out;
}

bool Headless::WaitForEvents(double deadline) {
    // Nothing arrives from outside: input is only what was injected before the wait.
    if (!input_.empty()) return true;
    const double wait = deadline - Now();
    // Sleeps the full time left, since no event can end it early.
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    return !input_.empty();
}

std::int32_t Headless::ShowMessageBox(const MessageBoxRecord& box) {
    boxes_.push_back(box);
    if (onMessageBox) onMessageBox(box);
    return 1;  // OK
}

bool Headless::SetFullScreen(std::int32_t hwnd, bool on) {
    const auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.parent != 0) return false;
    const RECT& r = it->second.screen;
    InputEvent resize;
    resize.kind = InputEvent::Kind::Resize;
    resize.window = hwnd;
    if (on) {
        // A repeated request must not overwrite the saved size. A 640 x 480 window on a 1280 x
        // 1024 screen queues 1280 x 1024, and 640 x 480 when switched back.
        if (beforeFullScreen_.contains(hwnd)) return true;
        beforeFullScreen_[hwnd] = SIZE{r.Right - r.Left, r.Bottom - r.Top};
        resize.x = screen_.width;
        resize.y = screen_.height;
    } else {
        const auto before = beforeFullScreen_.find(hwnd);
        if (before == beforeFullScreen_.end()) return true;
        resize.x = before->second.cx;
        resize.y = before->second.cy;
        beforeFullScreen_.erase(before);
    }
    input_.push_back(resize);
    return true;
}

double Headless::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Headless* CurrentHeadless() { return Installed() ? dynamic_cast<Headless*>(&Current()) : nullptr; }

}  // namespace backend
