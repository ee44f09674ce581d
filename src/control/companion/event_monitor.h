#pragma once
// EventMonitor_ID6: an invisible companion that stops the viewer's engine when the host
// tears it down.
#include "com/core/dispatch_server.h"
#include "control/server/control_object.h"
#include "control/viewer/main_control_interface.h"
#include "hosting/user_control.h"

namespace orvo {

struct _EventMonitor_ID6 : com::IDispatch {
    static constexpr com::IID iid = IID__EventMonitor_ID6;
    virtual HRESULT SetMainControlRef(_MainControl_ID6* mRef) = 0;
};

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

    HRESULT SetMainControlRef(_MainControl_ID6* mRef) override;
};

}  // namespace orvo
