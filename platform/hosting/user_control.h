#pragma once
// The user control: the surface a project's control is built on, with its child controls and
// its lifecycle events, and the siting interface a host uses to place it on a window.
//
// How a control class uses it:
//   class MyControl : public hosting::UserControl {      // the control's procedures
//       MyControl() : UserControl(4800, 3600) { picMain = AddPictureBox(hWnd(), ...); }
//       void UserControl_Initialize() override { ... }
//   };
//   class MyControlObject : public com::Object<IMyControl, hosting::IHostedControl> {
//       MyControlObject() { control_.SetComOwner(this); control_.FireInitialize(); }
//       void OnFinalRelease() override { control_.FireTerminate(); }
//       HRESULT SetSite(HWND p, const RECT& r) override  -> control_.Site(p, r)
//       HRESULT MoveSite(const RECT& r) override         -> control_.MoveSite(r)
//       HRESULT ShowSite() override                      -> control_.ShowSite()
//       HRESULT CloseSite() override                     -> control_.FireTerminate()
//       MyControl control_;
//   };
// The object fires Initialize once its control is fully built (events are virtual, so not
// from UserControl's constructor) and Terminate in its final release, while the derived
// control still exists; ~UserControl cannot fire it any more and only tidies up.
//
// Lifecycle, in order: Initialize (FireInitialize, once); Resize when sited (Site) and when
// the site's size changes (MoveSite); Show at ShowSite, once per showing; Terminate once,
// at CloseSite or at the object's end, whichever comes first. After Terminate the control's
// timers are stopped and its windows destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/core/unknown.h"
#include "hosting/control_array.h"
#include "hosting/export.h"
#include "hosting/image_control.h"
#include "hosting/label.h"
#include "hosting/picture_box.h"
#include "hosting/timer.h"
#include "user32/user32.h"

namespace hosting {

struct OwnerLink;

// What a host calls on a control object it created, found by QueryInterface.
struct ORVO_HOSTING_API IHostedControl : virtual com::IUnknown {
    static constexpr com::IID iid{0x6B1D3C20, 0x52E1, 0x4F0B, {0x9A, 0x31, 0x0C, 0x5E, 0x11, 0x70, 0x20, 0x10}};
    // Puts the control's window into `parent` at that rectangle (pixels of the parent's
    // client area), shows it and fires Resize.
    virtual com::HRESULT SetSite(HWND parent, const RECT& pixelsInParent) = 0;
    // Moves the control; fires Resize when its size changed.
    virtual com::HRESULT MoveSite(const RECT& pixelsInParent) = 0;
    // Fires Show, once per showing.
    virtual com::HRESULT ShowSite() = 0;
    // Fires Terminate (unless it already ran) and destroys the control's windows.
    virtual com::HRESULT CloseSite() = 0;
};

// The most pixels a control's site may have.
inline constexpr std::int64_t kMaxSitePixels = std::int64_t{1} << 25;

class ORVO_HOSTING_API UserControl {
public:
    // Creates the control's window at the design size, parked (no parent, hidden) until sited.
    UserControl(std::int32_t designWidthTw, std::int32_t designHeightTw);
    virtual ~UserControl();
    UserControl(const UserControl&) = delete;
    UserControl& operator=(const UserControl&) = delete;

    HWND hWnd() const { return hwnd_; }
    // Current size in twips; the client area is the whole window.
    std::int32_t Width() const;
    std::int32_t Height() const;
    std::int32_t ScaleWidth() const { return Width(); }
    std::int32_t ScaleHeight() const { return Height(); }
    OLE_COLOR BackColor() const { return backColor_; }
    void SetBackColor(OLE_COLOR color);  // 380 for an invalid colour

    // Child controls, placed in twips in a parent window (the control's own or a child's).
    // The control keeps them; the message loop keeps the control's object (SetComOwner)
    // alive while their events run.
    com::ComPtr<PictureBox> AddPictureBox(HWND parent, std::int32_t left, std::int32_t top,
                                          std::int32_t width, std::int32_t height,
                                          std::int16_t tabIndex, bool visible = true);
    com::ComPtr<Timer> AddTimer(std::int32_t intervalMs, bool enabled);
    com::ComPtr<Label> AddLabel(HWND parent, std::int32_t left, std::int32_t top,
                                std::int32_t width, std::int32_t height, std::string caption,
                                std::int16_t tabIndex, bool visible = true);
    com::ComPtr<ImageControl> AddImage(HWND parent, std::int32_t left, std::int32_t top,
                                       std::int32_t width, std::int32_t height);
    com::ComPtr<ControlArray> AddControlArray();

    // Repaints the surface: its back colour, then its picture boxes' images.
    void Refresh();

    // ---- For the control's automation object.
    // The object to keep alive while the control's events run; nullptr when it goes.
    void SetComOwner(com::IUnknown* owner);
    void FireInitialize();
    // Never throws: an error leaving Terminate is reported (ReportUnhandledError).
    void FireTerminate();
    // Throw com::Error: E_UNEXPECTED once terminated, or (Move/Show) before Site;
    // E_INVALIDARG for a parent that is no window or a rectangle of negative size. An error
    // leaving Resize or Show goes to the caller.
    void Site(HWND parent, const RECT& pixelsInParent);
    void MoveSite(const RECT& pixelsInParent);
    void ShowSite();
    // Hides the control; the next ShowSite fires Show again.
    void HideSite();
    bool Sited() const { return sited_; }
    bool Terminated() const { return terminated_; }

    // For the message loop: a key press on the control or one of its child windows.
    void FireKeyDown(std::int16_t keyCode, std::int16_t shift);

protected:
    // Lifecycle events, fired by the hosting runtime.
    virtual void UserControl_Initialize() {}
    virtual void UserControl_Resize() {}
    virtual void UserControl_Show() {}
    virtual void UserControl_Terminate() {}
    virtual void UserControl_KeyDown(std::int16_t& keyCode, std::int16_t shift) {
        (void)keyCode;
        (void)shift;
    }

private:
    void DestroyWindows();

    HWND hwnd_ = 0;
    std::int32_t pxWidth_ = 0, pxHeight_ = 0;
    OLE_COLOR backColor_ = vbButtonFace;
    bool initialized_ = false;
    bool sited_ = false;
    bool shown_ = false;
    bool terminated_ = false;
    std::shared_ptr<OwnerLink> owner_;
    std::vector<com::ComPtr<Timer>> timers_;
    std::vector<com::ComPtr<PictureBox>> boxes_;
    std::vector<com::ComPtr<Label>> labels_;
    std::vector<com::ComPtr<ImageControl>> images_;
    std::vector<com::ComPtr<ControlArray>> arrays_;
};

}  // namespace hosting
