/*
 * Wraps the control in a COM object that a host can site, call by name and release. Hosting calls
 * and the one method go through Guard, which turns a com::Error into an HRESULT with its error
 * info. Late-bound calls reach the same method through a dispatch table that first checks the
 * argument's type. Closing the site or the final release fires the control's termination, which
 * stops the engine of the viewer set before.
 */
#include "control/event_monitor.h"

#include "com/error.h"
#include "control/object_count.h"

namespace orvo {

void EventMonitor_ID6::UserControl_Terminate() {
    // Without a viewer there is nothing to stop.
    if (!objMainControl) return;
    const HRESULT hr = objMainControl->StopEngine();
    if (com::Failed(hr)) com::Raise(hr, com::TakeErrorInfo(hr));
}

EventMonitorObject::EventMonitorObject() {
    ObjectCreated();
    // The owner must be set before FireInitialize, so that initialization already finds it. The
    // inner cast picks the base through which IUnknown is reached.
    control_.SetComOwner(static_cast<com::IUnknown*>(static_cast<_EventMonitor_ID6*>(this)));
    control_.FireInitialize();
}

EventMonitorObject::~EventMonitorObject() {
    // control_ is a member and outlives this destructor's body, so its pointer back to the object
    // is cleared first.
    control_.SetComOwner(nullptr);
    ObjectDestroyed();
}

void* EventMonitorObject::QueryExtra(const com::IID& iid) {
    // IDispatch is a base of _EventMonitor_ID6 but not itself in the com::Object interface list,
    // so it is answered here.
    if (iid == com::IDispatch::iid) return static_cast<com::IDispatch*>(this);
    return nullptr;
}

namespace {
template <class F>
HRESULT Guard(F&& body) {
    // Only com::Error is translated; an exception of another type passes through to the caller.
    try {
        body();
        return com::S_OK;
    } catch (const com::Error& e) {
        com::SetErrorInfo(e.hr(), e.description());
        return e.hr();
    }
}
}  // namespace

void EventMonitorObject::OnFinalRelease() { control_.FireTerminate(); }

HRESULT EventMonitorObject::SetMainControlRef(_MainControl_ID6* mRef) {
    return Guard([&] { control_.SetMainControlRef(mRef); });
}

HRESULT EventMonitorObject::SetSite(HWND parent, const RECT& pixelsInParent) {
    return Guard([&] { control_.Site(parent, pixelsInParent); });
}
HRESULT EventMonitorObject::MoveSite(const RECT& pixelsInParent) {
    return Guard([&] { control_.MoveSite(pixelsInParent); });
}
HRESULT EventMonitorObject::ShowSite() {
    return Guard([&] { control_.ShowSite(); });
}
HRESULT EventMonitorObject::CloseSite() {
    return Guard([&] { control_.FireTerminate(); });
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
                 // An empty object passes the check above and arrives as null, which leaves the
                 // control without a viewer to stop. The local viewer keeps its reference until
                 // the call has returned.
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
