/*
 * Carries the end of this control's life over to the viewer it was given, and answers late-bound
 * calls through one dispatch table. The table is built from the member list in the header, and
 * name lookup, invocation and type information go through it, so they agree on names and ids.
 */
#include "control/companion/event_monitor.h"

#include "com/core/error.h"

namespace orvo {

void EventMonitor_ID6::UserControl_Terminate() {
    // Without a viewer there is nothing to stop.
    if (!objMainControl) return;
    const HRESULT hr = objMainControl->StopEngine();
    // The failure is raised again with the viewer's own HRESULT and error info instead of being
    // dropped here.
    if (com::Failed(hr)) com::Raise(hr, com::TakeErrorInfo(hr));
}

namespace {
using Self = EventMonitorObject;
const com::DispatchTable<Self>& Table() {
    // Built on the first call and kept, since the info handed out by reference and by address
    // lives inside it.
    static const com::DispatchTable<Self> table(
        "_EventMonitor_ID6", IID__EventMonitor_ID6, kDualInterfaceFlags,
        {EVENT_MONITOR_ID6_MEMBERS(ORVO_TABLE_PROPERTY, ORVO_TABLE_METHOD,
                                   ORVO_TABLE_GUARDED_METHOD)});
    return table;
}
}  // namespace

const com::InterfaceInfo& EventMonitorInterfaceInfo() { return Table().info(); }

HRESULT EventMonitorObject::GetIDsOfNames(std::string_view name, com::DISPID* id) {
    return Table().GetIDsOfNames(name, id);
}
HRESULT EventMonitorObject::Invoke(com::DISPID id, std::uint16_t flags,
                                   std::span<com::Variant> args, com::Variant* result,
                                   com::ExcepInfo* excep) {
    return Table().Invoke(*this, id, flags, args, result, excep);
}
const com::InterfaceInfo* EventMonitorObject::GetTypeInfo() { return &Table().info(); }

}  // namespace orvo
