#include "control/server/identity.h"
#include "control/viewer/main_control_interface.h"

namespace orvo {

using com::MemberKind;
using com::ParamInfo;
using com::VT_BOOL;
using com::VT_BSTR;
using com::VT_DISPATCH;
using com::VT_EMPTY;
using com::VT_I2;
using com::VT_I4;
using com::VT_R8;
using com::VT_VARIANT;

namespace {
com::MemberInfo Method(const char* name, com::DISPID id, std::vector<ParamInfo> params = {},
                       com::VarType result = VT_EMPTY) {
    return com::MemberInfo{name, id, MemberKind::Method, std::move(params), result};
}
ParamInfo In(const char* name, com::VarType type, bool optional = false) {
    return ParamInfo{name, type, false, optional};
}
ParamInfo Ref(const char* name, com::VarType type) { return ParamInfo{name, type, true, false}; }
}  // namespace

const com::InterfaceInfo& MainControlInterfaceInfo() {
    static const com::InterfaceInfo info{
        "_MainControl_ID6",
        IID__MainControl_ID6,
        com::TYPEFLAG_FDUAL | com::TYPEFLAG_FHIDDEN | com::TYPEFLAG_FNONEXTENSIBLE |
            com::TYPEFLAG_FOLEAUTOMATION | com::TYPEFLAG_FDISPATCHABLE,
        {
            {"EndNow", dispid::EndNow, MemberKind::PropertyGet, {}, VT_BOOL},
            {"EndNow", dispid::EndNow, MemberKind::PropertyPut, {In("EndNow", VT_BOOL)}, VT_EMPTY},
            Method("GetClickedHotspot", dispid::GetClickedHotspot, {}, VT_I2),
            Method("ResetClickedHotspot", dispid::ResetClickedHotspot, {}, VT_VARIANT),
            Method("PassHotspotsReference", dispid::PassHotspotsReference,
                   {Ref("imgRef", VT_VARIANT)}),
            Method("PassTimedEventReference", dispid::PassTimedEventReference,
                   {Ref("timerRef", VT_VARIANT)}),
            Method("PassActionObjectReference", dispid::PassActionObjectReference,
                   {Ref("ActionObjRef", VT_VARIANT)}),
            Method("IsEngineRunning", dispid::IsEngineRunning, {}, VT_BOOL),
            Method("Pause", dispid::Pause,
                   {In("dInterval", VT_R8), In("bNoDoEvents", VT_BOOL, true)}),
            Method("StartEngine", dispid::StartEngine),
            Method("DoEngineSingleLoop", dispid::DoEngineSingleLoop),
            Method("StopEngine", dispid::StopEngine),
            Method("LoadPictureFromSTDPicture", dispid::LoadPictureFromSTDPicture,
                   {Ref("stdPictureRef", VT_DISPATCH), In("sTempFolder", VT_BSTR)}),
            Method("LoadPictureFromPictureBox", dispid::LoadPictureFromPictureBox,
                   {Ref("PicBoxRef", VT_VARIANT)}),
            Method("LockMouse", dispid::LockMouse),
            Method("UnlockMouse", dispid::UnlockMouse),
            Method("SetAngle", dispid::SetAngle, {In("lAngle", VT_I4)}),
            Method("SetCylinderHeight", dispid::SetCylinderHeight,
                   {In("lCylinderHeightParam", VT_I4)}),
            Method("BltToPicBox", dispid::BltToPicBox, {Ref("NewPicBoxForBlt", VT_VARIANT)}),
            Method("DoBltToPicMain", dispid::DoBltToPicMain),
            Method("MainLoop", dispid::MainLoop, {In("bDoNotloop", VT_BOOL, true)}),
            Method("Init", dispid::Init, {In("lHwnd", VT_I4)}, VT_BOOL),
            Method("LoadTextureFromSTDPicture", dispid::LoadTextureFromSTDPicture,
                   {Ref("stdPictureRef", VT_DISPATCH)}, VT_BOOL),
            Method("LoadTextureFromPictureBox", dispid::LoadTextureFromPictureBox,
                   {Ref("PicBoxRef", VT_VARIANT)}, VT_BOOL),
            Method("LoadTextureFromFile", dispid::LoadTextureFromFile,
                   {Ref("FileName", VT_BSTR)}, VT_BOOL),
            Method("CleanUp", dispid::CleanUp),
            Method("LoadTexture", dispid::LoadTexture, {Ref("FileName", VT_BSTR)}, VT_BOOL),
            Method("PauseComponent", dispid::PauseComponent),
            Method("ResumeComponent", dispid::ResumeComponent),
            Method("GetPictureBoxRef", dispid::GetPictureBoxRef, {}, VT_VARIANT),
        }};
    return info;
}

const com::InterfaceInfo& MainControlEventsInfo() {
    static const com::InterfaceInfo info{"__MainControl_ID6",
                                         DIID___MainControl_ID6,
                                         com::TYPEFLAG_FHIDDEN | com::TYPEFLAG_FNONEXTENSIBLE,
                                         {Method("Click", dispid::Click)}};
    return info;
}

const com::InterfaceInfo& EventMonitorInterfaceInfo() {
    static const com::InterfaceInfo info{
        "_EventMonitor_ID6",
        IID__EventMonitor_ID6,
        com::TYPEFLAG_FDUAL | com::TYPEFLAG_FHIDDEN | com::TYPEFLAG_FNONEXTENSIBLE |
            com::TYPEFLAG_FOLEAUTOMATION | com::TYPEFLAG_FDISPATCHABLE,
        {Method("SetMainControlRef", dispid::SetMainControlRef, {Ref("mRef", VT_DISPATCH)})}};
    return info;
}

const com::InterfaceInfo& EventMonitorEventsInfo() {
    static const com::InterfaceInfo info{"__EventMonitor_ID6", DIID___EventMonitor_ID6,
                                         com::TYPEFLAG_FHIDDEN | com::TYPEFLAG_FNONEXTENSIBLE,
                                         {}};
    return info;
}

const com::TypeLibInfo& OrvoTypeLib() {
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
