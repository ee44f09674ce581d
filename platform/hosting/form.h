#pragma once
// A host's form: a top-level window W x H pixels at screen (X, Y), on which the host sites
// control objects, each filling the client area.
#include <cstdint>
#include <vector>

#include "hosting/export.h"
#include "hosting/user_control.h"

namespace hosting {

class ORVO_HOSTING_API Form {
public:
    Form(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
         bool visible = true);
    // Closes the sites of its controls, then destroys the window.
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND hWnd() const { return hwnd_; }
    // The form whose window `hwnd` is, or nullptr.
    static Form* OfWindow(HWND hwnd);
    std::int32_t ClientWidth() const { return width_; }
    std::int32_t ClientHeight() const { return height_; }

    // Sites a control object over the whole client area and shows it. Throws com::Error:
    // E_NOINTERFACE for an object that is no hosted control, or the failure the control
    // returned. The form keeps a reference until CloseSites or its end.
    com::ComPtr<IHostedControl> SiteControl(com::IUnknown* control);
    // Resizes the form and, with it, the controls sited on it.
    void Resize(std::int32_t width, std::int32_t height);
    // CloseSite on every sited control; failures are reported, not thrown.
    void CloseSites();

private:
    HWND hwnd_ = 0;
    std::int32_t width_ = 0, height_ = 0;
    std::vector<com::ComPtr<IHostedControl>> sited_;
};

}  // namespace hosting
