// Where the viewer host puts things in its window, and the user's own controls of it: the
// 4:3 view with black bars beside or above it, zoom as a larger site clipped to the view's
// window, full screen, and the host's keys (the arrows and Enter in the menu, F11, + and -).
#include <algorithm>

#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "common/view_geometry.h"
#include "hosting/units.h"
#include "user32/user32.h"
#include "view/viewer_host.h"

namespace orvo {

RECT ViewerHost::SiteRect() const {
    const RECT local{0, 0, view_.Right - view_.Left, view_.Bottom - view_.Top};
    const RECT site = ZoomedSite(local, zoom_).value_or(local);
    return RECT{site.Left + view_.Left, site.Top + view_.Top, site.Right + view_.Left,
                site.Bottom + view_.Top};
}

// The view is the largest 4:3 part of the area between the strip and the status line; the
// control's site is the view grown by the zoom and centred on it, inside the view's window,
// which clips it.
void ViewerHost::Layout() {
    const RECT area = FourThreeArea(areaWidth_, areaHeight_);
    view_ =
        RECT{area.Left, area.Top + kMenuStripHeight, area.Right, area.Bottom + kMenuStripHeight};
    const RECT local{0, 0, view_.Right - view_.Left, view_.Bottom - view_.Top};
    // A zoom that no longer fits the larger view steps down until it does.
    while (zoom_ > 1 && !ZoomedSite(local, zoom_)) zoom_ = NextZoom(local, zoom_, false);
    status_.SetZoom(zoom_);

    const double tx = hosting::PixelSizeInTwipsX(1), ty = hosting::PixelSizeInTwipsY(1);
    const bool areaChanged =
        bars_->PixelWidth() != areaWidth_ || bars_->PixelHeight() != areaHeight_;
    bars_->Move(0, kMenuStripHeight * ty, areaWidth_ * tx, areaHeight_ * ty);
    if (areaChanged) bars_->SetImagePixels(backend::Pixels(areaWidth_, areaHeight_, 0));
    user32::MoveWindow(port_, view_.Left, view_.Top, local.Right, local.Bottom);
    strip_->Move(0, 0, areaWidth_ * tx, kMenuStripHeight * ty);
    statusBox_->Move(0, (kMenuStripHeight + areaHeight_) * ty, areaWidth_ * tx,
                     kStatusLineHeight * ty);
    if (viewerSite_) {
        const RECT site = SiteRect();
        const RECT before = siteShown_;
        const com::HRESULT hr =
            viewerSite_->MoveSite(RECT{site.Left - view_.Left, site.Top - view_.Top,
                                       site.Right - view_.Left, site.Bottom - view_.Top});
        if (com::Failed(hr)) com::Raise(hr, com::TakeErrorInfo(hr));
        siteShown_ = site;
        // The control sizes its drawing when a run starts and stretches it to a site of
        // another size: a new run draws the new size pixel for pixel.
        if (before.Right - before.Left != site.Right - site.Left ||
            before.Bottom - before.Top != site.Bottom - site.Top)
            RestartEngine();
    }
    HoldPointerOnView();
}

// The clip was made for the view's old place and size: hold the pointer on the new centre.
void ViewerHost::HoldPointerOnView() {
    if (!viewer_.IsEmpty() && !menuActive_) com::late::Call(viewer_, "LockMouse");
}

void ViewerHost::Zoom(bool in) {
    const RECT local{0, 0, view_.Right - view_.Left, view_.Bottom - view_.Top};
    const double next = NextZoom(local, zoom_, in);
    if (next == zoom_) {
        if (in && zoom_ < kZoomSteps[std::size(kZoomSteps) - 1])
            Tell("zoom stops at " + ZoomText(zoom_) +
                 " here: a larger view would pass the largest screen");
        return;
    }
    zoom_ = next;
    Layout();
    const bool zoomChanged = status_.SetZoom(zoom_);
    if (status_.Say("zoom " + ZoomText(zoom_), backend_.Now()) || zoomChanged) DrawStatus();
}

// The back end sends the new size as a Resize, which lays the window out again.
void ViewerHost::ToggleFullScreen() {
    if (!backend_.SetFullScreen(window_, !fullScreen_)) {
        Tell(fullScreen_ ? "cannot leave full screen" : "full screen is not available here");
        return;
    }
    fullScreen_ = !fullScreen_;
}

void ViewerHost::OnHostInput(const backend::InputEvent& e) {
    using Kind = backend::InputEvent::Kind;
    if (e.kind == Kind::Wheel) {
        // A notch a step: away from the user zooms in.
        for (int n = std::min(std::abs(e.wheel / 120), 8); n > 0; --n) Zoom(e.wheel > 0);
        return;
    }
    if (e.kind == Kind::MouseMove) {
        // The item under the pointer is highlighted, and Enter chooses it.
        if (!menuActive_ || !strip_ || e.window != strip_->hWnd()) return;
        const std::optional<MenuItem> item = MenuStrip().ItemAt(e.x);
        if (item && item != highlighted_) {
            highlighted_ = item;
            DrawStrip();
        }
        return;
    }
    if (e.kind != Kind::KeyDown) return;
    switch (e.keyCode) {
        case kKeyF11:
            ToggleFullScreen();
            return;
        case kKeyPlus:
        case kKeyPadPlus:
            Zoom(true);
            return;
        case kKeyMinus:
        case kKeyPadMinus:
            Zoom(false);
            return;
        case kKeyEnter:
            if (menuActive_ && highlighted_) Choose(*highlighted_);
            return;
        default:
            break;
    }
    // The arrows turn the view while it is held (the back end adds their motion); in the
    // menu they move the highlight.
    if (!menuActive_) return;
    const int step = (e.keyCode == kKeyLeft || e.keyCode == kKeyUp) ? -1 : 1;
    highlighted_ = MenuStrip::Step(highlighted_.value_or(MenuItem::Resume), step);
    DrawStrip();
}

}  // namespace orvo
