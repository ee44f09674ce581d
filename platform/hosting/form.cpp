/*
 * Ties a top-level window to the controls sited on it. The constructor enters the form in a map by
 * window handle, through which OfWindow finds it again, and SiteControl adds to the list that
 * Resize and CloseSites walk.
 */
#include "hosting/form.h"

#include <map>

#include "com/core/error.h"
#include "hosting/unhandled_error.h"

namespace hosting {

namespace {
std::map<HWND, Form*>& Forms() {
    static std::map<HWND, Form*> forms;
    return forms;
}

void Check(com::HRESULT hr) {
    if (com::Failed(hr)) com::Raise(hr, com::TakeErrorInfo(hr));
}
}  // namespace

Form::Form(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool visible)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
    hwnd_ = user32::CreateWindow(0, x, y, width_, height_, visible);
    if (!hwnd_) com::Raise(com::E_FAIL, "The form's window could not be created");
    Forms()[hwnd_] = this;
}

Form::~Form() {
    // Leaves the map first, so OfWindow no longer finds a form that is closing. The sites close
    // while their parent window still exists.
    Forms().erase(hwnd_);
    CloseSites();
    user32::DestroyWindow(hwnd_);
}

com::ComPtr<IHostedControl> Form::SiteControl(com::IUnknown* control) {
    if (!control) com::Raise(com::CTL_E_OBJECTNOTSET);
    com::ComPtr<IHostedControl> hosted = com::ComPtr<com::IUnknown>(control).As<IHostedControl>();
    if (!hosted) com::Raise(com::E_NOINTERFACE, "The object is not a control that can be sited");
    Check(hosted->SetSite(hwnd_, RECT{0, 0, width_, height_}));
    // Kept before ShowSite, so that a control whose showing fails is still closed by CloseSites;
    // one that refuses SetSite is not kept.
    sited_.push_back(hosted);
    Check(hosted->ShowSite());
    return hosted;
}

Form* Form::OfWindow(HWND hwnd) {
    auto it = Forms().find(hwnd);
    return it == Forms().end() ? nullptr : it->second;
}

void Form::Resize(std::int32_t width, std::int32_t height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    RECT r{};
    GetWindowRect(hwnd_, &r);
    user32::MoveWindow(hwnd_, r.Left, r.Top, width_, height_);
    for (const auto& c : sited_) Check(c->MoveSite(RECT{0, 0, width_, height_}));
}

void Form::CloseSites() {
    // Taken first: closing may run code that sites or closes again.
    auto sited = std::move(sited_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    sited_.clear();
    for (const auto& c : sited) {
        const com::HRESULT hr = c->CloseSite();
        if (com::Failed(hr))
            ReportUnhandledError("Form.CloseSites", com::Error(hr, com::TakeErrorInfo(hr)));
    }
}

}  // namespace hosting
