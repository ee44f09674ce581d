#pragma once
// The automation object of the viewer: _MainControl_ID6 on top of MainControl_ID6. Both the
// dispatch path and the early-bound path reach the same members here; each forwards to the
// control's member of the same name (main_control_members.h).
#include "com/core/dispatch_server.h"
#include "control/server/control_object.h"
#include "control/viewer/main_control.h"
#include "control/viewer/main_control_interface.h"
#include "hosting/user_control.h"

namespace orvo {

class MainControlObject final : public ControlObject<_MainControl_ID6, MainControl_ID6> {
public:
    MainControlObject();

    // IDispatch
    HRESULT GetIDsOfNames(std::string_view name, com::DISPID* id) override;
    HRESULT Invoke(com::DISPID id, std::uint16_t flags, std::span<com::Variant> args,
                   com::Variant* result, com::ExcepInfo* excep) override;
    const com::InterfaceInfo* GetTypeInfo() override;

    // _MainControl_ID6
    MAIN_CONTROL_ID6_MEMBERS(ORVO_FORWARD_PROPERTY, ORVO_FORWARD_METHOD,
                             ORVO_FORWARD_GUARDED_METHOD)
};

}  // namespace orvo
