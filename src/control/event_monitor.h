/*
 * Splits the companion into a control, which holds the viewer and reacts to termination, and a COM
 * object, which owns that control and exposes it to callers and to the host. SetMainControlRef on
 * the object forwards to the control, and the stored viewer is used again only when the control
 * terminates.
 */
#pragma once
// EventMonitor_ID6: an invisible companion that stops the viewer's engine when the host
// tears it down.
#include "com/dispatch_server.h"
#include "control/main_control_interface.h"
#include "hosting/user_control.h"

namespace orvo {

struct _EventMonitor_ID6 : com::IDispatch {
    static constexpr com::IID iid = IID__EventMonitor_ID6;
    virtual HRESULT SetMainControlRef(_MainControl_ID6* mRef) = 0;
};

class EventMonitor_ID6 : public hosting::UserControl {
public:
    EventMonitor_ID6() : hosting::UserControl(1170, 1185) {}

    // Empty until SetMainControlRef is called; a later call replaces the viewer, and only the last
    // one set is stopped.
    com::ComPtr<_MainControl_ID6> objMainControl;

    void SetMainControlRef(_MainControl_ID6* mRef) {
        objMainControl = com::ComPtr<_MainControl_ID6>(mRef);
    }

protected:
    void UserControl_Terminate() override;
};

class EventMonitorObject final : public com::Object<_EventMonitor_ID6, hosting::IHostedControl> {
public:
    EventMonitorObject();
    ~EventMonitorObject() override;

    EventMonitor_ID6& control() { return control_; }

    HRESULT GetIDsOfNames(std::string_view name, com::DISPID* id) override;
    HRESULT Invoke(com::DISPID id, std::uint16_t flags, std::span<com::Variant> args,
                   com::Variant* result, com::ExcepInfo* excep) override;
    const com::InterfaceInfo* GetTypeInfo() override;

    HRESULT SetMainControlRef(_MainControl_ID6* mRef) override;

    HRESULT SetSite(HWND parent, const RECT& pixelsInParent) override;
    HRESULT MoveSite(const RECT& pixelsInParent) override;
    HRESULT ShowSite() override;
    HRESULT CloseSite() override;

protected:
    void* QueryExtra(const com::IID& iid) override;
    void OnFinalRelease() override;

private:
    // Held by value, so references from control() are valid only while this object lives.
    EventMonitor_ID6 control_;
};

}  // namespace orvo
