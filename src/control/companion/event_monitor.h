#pragma once
// EventMonitor_ID6: an invisible companion that stops the viewer's engine when the host
// tears it down.
#include "com/core/dispatch_server.h"
#include "control/server/control_object.h"
#include "control/viewer/main_control_interface.h"
#include "hosting/user_control.h"

// The members of _EventMonitor_ID6, as main_control_members.h lists the viewer's. The
// parameter is a viewer: another object is a type mismatch.
#define EVENT_MONITOR_ID6_MEMBERS(PROPERTY, METHOD, GUARDED_METHOD) \
    METHOD(SetMainControlRef, 0x60030000, VOID, (REF_MAIN_CONTROL, mRef))
#define COM_CPP_REF_MAIN_CONTROL _MainControl_ID6*
#define COM_PARAM_REF_MAIN_CONTROL COM_PARAM_REF_DISPATCH

namespace orvo {

struct _EventMonitor_ID6 : com::IDispatch {
    static constexpr com::IID iid = IID__EventMonitor_ID6;
    EVENT_MONITOR_ID6_MEMBERS(ORVO_DECLARE_PROPERTY, ORVO_DECLARE_METHOD,
                              ORVO_DECLARE_GUARDED_METHOD)
};

namespace dispid {
EVENT_MONITOR_ID6_MEMBERS(ORVO_DISPID_PROPERTY, ORVO_DISPID_METHOD, ORVO_DISPID_GUARDED_METHOD)
}  // namespace dispid

class EventMonitor_ID6 : public hosting::UserControl {
public:
    EventMonitor_ID6() : hosting::UserControl(1170, 1185) {}

    com::ComPtr<_MainControl_ID6> objMainControl;

    void SetMainControlRef(_MainControl_ID6* mRef) {
        objMainControl = com::ComPtr<_MainControl_ID6>(mRef);
    }

protected:
    void UserControl_Terminate() override;
};

class EventMonitorObject final : public ControlObject<_EventMonitor_ID6, EventMonitor_ID6> {
public:
    HRESULT GetIDsOfNames(std::string_view name, com::DISPID* id) override;
    HRESULT Invoke(com::DISPID id, std::uint16_t flags, std::span<com::Variant> args,
                   com::Variant* result, com::ExcepInfo* excep) override;
    const com::InterfaceInfo* GetTypeInfo() override;

    EVENT_MONITOR_ID6_MEMBERS(ORVO_FORWARD_PROPERTY, ORVO_FORWARD_METHOD,
                              ORVO_FORWARD_GUARDED_METHOD)
};

}  // namespace orvo
