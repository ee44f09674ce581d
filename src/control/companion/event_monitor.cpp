#include "control/companion/event_monitor.h"

#include "com/core/error.h"

namespace orvo {

void EventMonitor_ID6::UserControl_Terminate() {
    // Without a viewer there is nothing to stop.
    if (!objMainControl) return;
    const HRESULT hr = objMainControl->StopEngine();
    if (com::Failed(hr)) com::Raise(hr, com::TakeErrorInfo(hr));
}

HRESULT EventMonitorObject::SetMainControlRef(_MainControl_ID6* mRef) {
    return Call([&] { control_.SetMainControlRef(mRef); });
}

namespace {
using Self = EventMonitorObject;
const com::DispatchTable<Self>& Table() {
    static const com::DispatchTable<Self> table(
        EventMonitorInterfaceInfo(),
        {
            {dispid::SetMainControlRef, com::MemberKind::Method,
             [](Self& s, com::DispArgs& a, com::Variant*) -> HRESULT {
                 com::ComPtr<com::IUnknown> object = a[0].AsUnknown();
                 com::ComPtr<_MainControl_ID6> viewer = object.As<_MainControl_ID6>();
                 // Any other object is the wrong kind for this parameter.
                 if (object && !viewer) return com::DISP_E_TYPEMISMATCH;
                 return s.SetMainControlRef(viewer.get());
             }},
        });
    return table;
}
}  // namespace

HRESULT EventMonitorObject::GetIDsOfNames(std::string_view name, com::DISPID* id) {
    return Table().GetIDsOfNames(name, id);
}
HRESULT EventMonitorObject::Invoke(com::DISPID id, std::uint16_t flags,
                                   std::span<com::Variant> args, com::Variant* result,
                                   com::ExcepInfo* excep) {
    return Table().Invoke(*this, id, flags, args, result, excep);
}
const com::InterfaceInfo* EventMonitorObject::GetTypeInfo() { return &EventMonitorInterfaceInfo(); }

}  // namespace orvo
