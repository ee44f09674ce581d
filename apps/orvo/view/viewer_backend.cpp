#include "view/viewer_backend.h"

#include <algorithm>

namespace orvo {

namespace {
constexpr std::int32_t kKeyQ = 'Q';
constexpr std::int32_t kShiftControl = 2;
}  // namespace

ViewerBackend::ViewerBackend(std::unique_ptr<backend::Backend> inner) : inner_(std::move(inner)) {}

std::vector<backend::InputEvent> ViewerBackend::TakeInput() {
    passStart_ = inner_->Now();
    std::vector<backend::InputEvent> events = inner_->TakeInput();
    const auto quit = [](const backend::InputEvent& e) {
        return e.kind == backend::InputEvent::Kind::KeyDown && e.keyCode == kKeyQ &&
               (e.shift & kShiftControl) != 0;
    };
    const auto resize = [](const backend::InputEvent& e) {
        return e.kind == backend::InputEvent::Kind::Resize;
    };
    for (const backend::InputEvent& e : events) {
        if (quit(e)) quitKey_ = true;
        if (resize(e)) {
            resizedWindow_ = e.window;
            resize_ = std::pair{e.x, e.y};
        }
    }
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&](const backend::InputEvent& e) { return quit(e) || resize(e); }),
                 events.end());
    return events;
}

std::optional<std::pair<std::int32_t, std::int32_t>> ViewerBackend::TakeResize(
    std::int32_t window) {
    if (!resize_ || resizedWindow_ != window) return std::nullopt;
    return std::exchange(resize_, std::nullopt);
}

void ViewerBackend::PassEnded() {
    if (passStart_ < 0) return;
    waitInFrame_ += inner_->Now() - passStart_;
    passStart_ = -1;
}

void ViewerBackend::Presented(const RECT& region) {
    const double start = inner_->Now();
    inner_->Presented(region);
    const double end = inner_->Now();
    ++presents_;
    if (periodStart_ < 0) periodStart_ = end;
    if (lastPresentEnd_ >= 0) {
        const double frame = end - lastPresentEnd_;
        const double present = end - start;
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
    periodStart_ = lastPresentEnd_ >= 0 ? now : -1;
    return t;
}

}  // namespace orvo
