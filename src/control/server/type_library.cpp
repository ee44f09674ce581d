/*
 * Describes the two event interfaces and gathers them, with the two dual interfaces and both
 * classes, into the description that registration uses. Each function builds its record on the
 * first call and returns the same static object afterwards. The library record can therefore hold
 * plain addresses of the interface records.
 */
#include "control/server/identity.h"
#include "control/viewer/main_control_interface.h"

namespace orvo {

// The dual interfaces' type information comes from their member lists, with the objects
// (main_control_object.cpp, event_monitor.cpp); the event interfaces are here.

const com::InterfaceInfo& MainControlEventsInfo() {
    static const com::InterfaceInfo info{
        "__MainControl_ID6",
        DIID___MainControl_ID6,
        com::TYPEFLAG_FHIDDEN | com::TYPEFLAG_FNONEXTENSIBLE,
        {{"Click", dispid::Click, com::MemberKind::Method, {}, com::VT_EMPTY}}};
    return info;
}

const com::InterfaceInfo& EventMonitorEventsInfo() {
    // The member list is empty, as this class raises no events; its class entry still points at
    // this record.
    static const com::InterfaceInfo info{"__EventMonitor_ID6",
                                         DIID___EventMonitor_ID6,
                                         com::TYPEFLAG_FHIDDEN | com::TYPEFLAG_FNONEXTENSIBLE,
                                         {}};
    return info;
}

const com::TypeLibInfo& OrvoTypeLib() {
    // Building this record runs the four interface functions, so none of them may call
    // OrvoTypeLib: re-entering a static's initialization is undefined behaviour.
    static const com::TypeLibInfo lib{
        kTypeLibName,
        LIBID_OrvoPanoramaControl,
        1,
        0,
        {&MainControlInterfaceInfo(), &MainControlEventsInfo(), &EventMonitorInterfaceInfo(),
         &EventMonitorEventsInfo()},
        {
            com::CoClassInfo{"MainControl_ID6", CLSID_MainControl_ID6, kProgID_MainControl,
                             &MainControlInterfaceInfo(), &MainControlEventsInfo(),
                             kMiscStatus_MainControl, kToolboxBitmap_MainControl},
            com::CoClassInfo{"EventMonitor_ID6", CLSID_EventMonitor_ID6, kProgID_EventMonitor,
                             &EventMonitorInterfaceInfo(), &EventMonitorEventsInfo(),
                             kMiscStatus_EventMonitor, kToolboxBitmap_EventMonitor},
        }};
    return lib;
}

}  // namespace orvo
