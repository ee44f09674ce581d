/*
 * Runs a control's window through its life: built parked, placed by Site, then moved, shown and
 * hidden, and finally torn down by FireTerminate or the destructor. The flags initialized_,
 * sited_, shown_ and terminated_ decide which calls are accepted and which events fire. The size
 * is stored in pixels, and twips are computed from it on request. Picture boxes and timers share
 * one owner link with the control, through which the automation object is kept alive during
 * events.
 */
#include "hosting/user_control.h"

#include <climits>

#include "gdi/gdi.h"
#include "hosting/errors.h"
#include "hosting/object_registry.h"
#include "hosting/owner_link.h"
#include "hosting/unhandled_error.h"
#include "hosting/units.h"

namespace hosting {

// Negative design sizes count as 0. At 15 twips per pixel, 4800 by 3600 twips makes a window of
// 320 by 240 pixels.
UserControl::UserControl(std::int32_t designWidthTw, std::int32_t designHeightTw)
    : pxWidth_(TwipsToPixelsX(std::max(0, designWidthTw))),
      pxHeight_(TwipsToPixelsY(std::max(0, designHeightTw))),
      owner_(std::make_shared<OwnerLink>()) {
    hwnd_ = user32::CreateWindow(0, 0, 0, pxWidth_, pxHeight_, false);
    if (!hwnd_) com::Raise(com::E_FAIL, "The control's window could not be created");
    registry::Add(hwnd_, this);
}

UserControl::~UserControl() {
    // The derived control is gone: Terminate can no longer run here (see the header).
    terminated_ = true;
    DestroyWindows();
    // Child controls hold this same link and may outlive the control, so it is cleared for them.
    owner_->owner = nullptr;
}

// Answers the size after rounding to pixels, so a design width can come back changed: at 15 twips
// per pixel, 4810 becomes 321 pixels and reads as 4815.
std::int32_t UserControl::Width() const {
    return static_cast<std::int32_t>(PixelsToTwipsX(pxWidth_));
}
std::int32_t UserControl::Height() const {
    return static_cast<std::int32_t>(PixelsToTwipsY(pxHeight_));
}

void UserControl::SetBackColor(OLE_COLOR color) {
    // Called for its check alone: an invalid colour throws here, before the old one is
    // overwritten. The new colour appears at the next Refresh.
    ColorToPixel(color);
    backColor_ = color;
}

com::ComPtr<PictureBox> UserControl::AddPictureBox(HWND parent, std::int32_t left,
                                                   std::int32_t top, std::int32_t width,
                                                   std::int32_t height, std::int16_t tabIndex,
                                                   bool visible) {
    auto box = CreatePictureBox(parent, left, top, width, height);
    box->SetTabIndex(tabIndex);
    if (!visible) box->SetVisible(false);
    box->SetOwnerLink(owner_);
    // The order of this list is the painting order in Refresh, so a container must be added before
    // the boxes inside it.
    boxes_.push_back(box);
    return box;
}

com::ComPtr<Timer> UserControl::AddTimer(std::int32_t intervalMs, bool enabled) {
    // After Terminate the existing timers have already been stopped, so a late one starts disabled
    // whatever the caller asked for.
    auto timer = CreateTimer(intervalMs, enabled && !terminated_);
    timer->SetOwnerLink(owner_);
    timers_.push_back(timer);
    return timer;
}

com::ComPtr<Label> UserControl::AddLabel(HWND parent, std::int32_t left, std::int32_t top,
                                         std::int32_t width, std::int32_t height,
                                         std::string caption, std::int16_t tabIndex,
                                         bool visible) {
    auto label = CreateLabel(parent, left, top, width, height, std::move(caption));
    label->SetTabIndex(tabIndex);
    if (!visible) label->SetVisible(false);
    labels_.push_back(label);
    return label;
}

com::ComPtr<ImageControl> UserControl::AddImage(HWND parent, std::int32_t left, std::int32_t top,
                                                std::int32_t width, std::int32_t height) {
    // A float holds whole twips exactly up to 16777216; larger positions may be rounded.
    auto image = CreateImageControl(parent, static_cast<float>(left), static_cast<float>(top),
                                    static_cast<float>(width), static_cast<float>(height));
    images_.push_back(image);
    return image;
}

com::ComPtr<ControlArray> UserControl::AddControlArray() {
    auto array = CreateControlArray();
    arrays_.push_back(array);
    return array;
}

void UserControl::Refresh() {
    if (!user32::IsWindow(hwnd_)) return;
    const HDC screen = GetDC(hwnd_);
    const HDC fill = CreateCompatibleDC(0);
    // A single pixel of the back colour, stretched over the whole client area below, does the
    // filling.
    const HBITMAP one = gdi::CreateBitmapFromPixels(backend::Pixels(1, 1, ColorToPixel(backColor_)));
    SelectObject(fill, one);
    StretchBlt(screen, 0, 0, pxWidth_, pxHeight_, fill, 0, 0, 1, 1, SRCCOPY);
    // The DC goes first, because a bitmap still selected into a DC cannot be deleted.
    DeleteDC(fill);
    DeleteObject(one);
    ReleaseDC(hwnd_, screen);
    // Boxes in the order they were added: containers before the boxes inside them.
    for (const auto& box : boxes_)
        if (user32::IsWindowVisible(box->hWnd())) box->Refresh();
}

// Writes through the shared link, so boxes and timers added earlier, in the derived constructor,
// see the owner as well.
void UserControl::SetComOwner(com::IUnknown* owner) { owner_->owner = owner; }

void UserControl::FireInitialize() {
    if (initialized_ || terminated_) return;
    // Set before the event, so a nested call does not fire it twice. An error leaving Initialize
    // goes to the caller, and the event is not tried again.
    initialized_ = true;
    UserControl_Initialize();
}

void UserControl::FireTerminate() {
    if (terminated_) return;
    // Set before the event: closing again from inside Terminate returns at once, and siting calls
    // made there throw. The windows still exist while the event runs and are destroyed even when
    // it reports an error.
    terminated_ = true;
    RunReportingErrors("UserControl_Terminate", [&] { UserControl_Terminate(); });
    DestroyWindows();
}

namespace {
// A site's rectangle: not of negative size, and its size within 32 bits.
void CheckSiteRect(const RECT& r) {
    if (r.Right < r.Left || r.Bottom < r.Top)
        com::Raise(com::E_INVALIDARG, "The site's rectangle has a negative size");
    // Subtracted in 64 bits: Left -2000000000 and Right 2000000000 are 4000000000 apart, which
    // would overflow the 32-bit subtractions that follow and those in Site and MoveSite.
    if (std::int64_t{r.Right} - r.Left > INT32_MAX || std::int64_t{r.Bottom} - r.Top > INT32_MAX)
        com::Raise(com::E_INVALIDARG, "The site's rectangle is too large");
    // Width and Height answer in twips, which must fit 32 bits too (a site may be empty in
    // one direction and very long in the other).
    if (PixelsToTwipsX(r.Right - r.Left) > INT32_MAX ||
        PixelsToTwipsY(r.Bottom - r.Top) > INT32_MAX)
        com::Raise(com::E_INVALIDARG, "The site's rectangle is too large");
    // A control is never larger than the largest screen (8K, 2^25 pixels): its picture boxes
    // and whatever it draws with take its size, several times over.
    if ((std::int64_t{r.Right} - r.Left) * (std::int64_t{r.Bottom} - r.Top) > kMaxSitePixels)
        com::Raise(com::E_INVALIDARG, "The site's rectangle is larger than any screen");
}
}  // namespace

// The checks and the change of parent come before any field is written, so a refused call keeps
// the former size and state. Resize fires even if the size is unchanged, whereas Show waits for
// ShowSite.
void UserControl::Site(HWND parent, const RECT& r) {
    if (terminated_) com::Raise(com::E_UNEXPECTED, "The control has been closed");
    if (parent == 0 || !user32::IsWindow(parent))
        com::Raise(com::E_INVALIDARG, "The site's window does not exist");
    CheckSiteRect(r);
    if (!user32::SetParent(hwnd_, parent))
        com::Raise(com::E_INVALIDARG, "The control cannot be placed in that window");
    pxWidth_ = r.Right - r.Left;
    pxHeight_ = r.Bottom - r.Top;
    user32::MoveWindow(hwnd_, r.Left, r.Top, pxWidth_, pxHeight_);
    user32::ShowWindow(hwnd_, true);
    // Set before Resize, so the event may itself call MoveSite or ShowSite, and the control stays
    // sited if the event throws.
    sited_ = true;
    UserControl_Resize();
}

void UserControl::MoveSite(const RECT& r) {
    if (terminated_ || !sited_) com::Raise(com::E_UNEXPECTED, "The control is not sited");
    CheckSiteRect(r);
    // Compared before the stored size is overwritten; a move that keeps the size fires nothing.
    const bool resized = r.Right - r.Left != pxWidth_ || r.Bottom - r.Top != pxHeight_;
    pxWidth_ = r.Right - r.Left;
    pxHeight_ = r.Bottom - r.Top;
    user32::MoveWindow(hwnd_, r.Left, r.Top, pxWidth_, pxHeight_);
    if (resized) UserControl_Resize();
}

void UserControl::ShowSite() {
    if (terminated_ || !sited_) com::Raise(com::E_UNEXPECTED, "The control is not sited");
    user32::ShowWindow(hwnd_, true);
    if (shown_) return;
    // Set first, so a ShowSite from within Show does not fire it again. If Show throws, the flag
    // stays set and the event fires next only after HideSite.
    shown_ = true;
    UserControl_Show();
}

void UserControl::HideSite() {
    if (terminated_ || !sited_) com::Raise(com::E_UNEXPECTED, "The control is not sited");
    user32::ShowWindow(hwnd_, false);
    shown_ = false;
}

void UserControl::FireKeyDown(std::int16_t keyCode, std::int16_t shift) {
    if (terminated_) return;
    // The event may release the last outside reference to the automation object; this one holds it
    // until the event returns.
    com::ComPtr<com::IUnknown> keep = owner_->Keep();
    std::int16_t code = keyCode;  // the event may change it; nobody reads it afterwards
    UserControl_KeyDown(code, shift);
}

// Runs from FireTerminate and again from the destructor, so its steps must bear repeating.
void UserControl::DestroyWindows() {
    // Timers stop for good; a handler running now finishes (the tick holds its own copy).
    for (const auto& t : timers_) {
        t->SetEnabled(false);
        // Whoever still holds the timer can enable it again; without a handler, Tick merely
        // restarts the countdown.
        t->onTimer = nullptr;
    }
    // Boxes can be held elsewhere too, so their handlers are dropped before they can call into a
    // control that is gone.
    for (const auto& b : boxes_) b->onMouseDown = nullptr;
    registry::Remove(hwnd_, this);
    user32::DestroyWindow(hwnd_);
}

}  // namespace hosting
