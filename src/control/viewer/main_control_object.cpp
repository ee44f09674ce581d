#include "control/viewer/main_control_object.h"


namespace orvo {

using com::DispArgs;
using com::MemberKind;
using com::Variant;

MainControlObject::MainControlObject() = default;

// ---- _MainControl_ID6: each member runs the control's procedure of the same name.

HRESULT MainControlObject::get_EndNow(VARIANT_BOOL* value) {
    return Call([&] { *value = control_.EndNow; });
}
HRESULT MainControlObject::put_EndNow(VARIANT_BOOL value) {
    return Call([&] { control_.EndNow = value; });
}
HRESULT MainControlObject::GetClickedHotspot(std::int16_t* result) {
    return Call([&] { *result = control_.GetClickedHotspot(); });
}
HRESULT MainControlObject::ResetClickedHotspot(Variant* result) {
    return Call([&] { *result = control_.ResetClickedHotspot(); });
}
HRESULT MainControlObject::PassHotspotsReference(Variant& imgRef) {
    return Call([&] { control_.PassHotspotsReference(imgRef); });
}
HRESULT MainControlObject::PassTimedEventReference(Variant& timerRef) {
    return Call([&] { control_.PassTimedEventReference(timerRef); });
}
HRESULT MainControlObject::PassActionObjectReference(Variant& ActionObjRef) {
    return Call([&] { control_.PassActionObjectReference(ActionObjRef); });
}
HRESULT MainControlObject::IsEngineRunning(VARIANT_BOOL* result) {
    return Call([&] { *result = control_.IsEngineRunning(); });
}
HRESULT MainControlObject::Pause(double dInterval, VARIANT_BOOL bNoDoEvents) {
    return Call([&] { control_.Pause(dInterval, bNoDoEvents); });
}
HRESULT MainControlObject::StartEngine() {
    return Call([&] { control_.StartEngine(); });
}
HRESULT MainControlObject::DoEngineSingleLoop() {
    return Call([&] { control_.DoEngineSingleLoop(); });
}
HRESULT MainControlObject::StopEngine() {
    return Call([&] { control_.StopEngine(); });
}
HRESULT MainControlObject::LoadPictureFromSTDPicture(com::IDispatch* stdPictureRef,
                                                     const std::string& sTempFolder) {
    return Call([&] { control_.LoadPictureFromSTDPicture(stdPictureRef, sTempFolder); });
}
HRESULT MainControlObject::LoadPictureFromPictureBox(Variant& PicBoxRef) {
    return Call([&] { control_.LoadPictureFromPictureBox(PicBoxRef); });
}
HRESULT MainControlObject::LockMouse() {
    return Call([&] { control_.LockMouse(); });
}
HRESULT MainControlObject::UnlockMouse() {
    return Call([&] { control_.UnlockMouse(); });
}
HRESULT MainControlObject::SetAngle(std::int32_t lAngle) {
    return Call([&] { control_.SetAngle(lAngle); });
}
HRESULT MainControlObject::SetCylinderHeight(std::int32_t lCylinderHeightParam) {
    return Call([&] { control_.SetCylinderHeight(lCylinderHeightParam); });
}
HRESULT MainControlObject::BltToPicBox(Variant& NewPicBoxForBlt) {
    return Call([&] { control_.BltToPicBox(NewPicBoxForBlt); });
}
HRESULT MainControlObject::DoBltToPicMain() {
    return Call([&] { control_.DoBltToPicMain(); });
}
HRESULT MainControlObject::MainLoop(VARIANT_BOOL bDoNotloop) {
    return Call([&] { control_.MainLoop(bDoNotloop); });
}
HRESULT MainControlObject::Init(std::int32_t lHwnd, VARIANT_BOOL* result) {
    return Call([&] {
        control_.RefuseWhileRunning("Init");
        *result = control_.Init(lHwnd);
    });
}
HRESULT MainControlObject::LoadTextureFromSTDPicture(com::IDispatch* stdPictureRef,
                                                     VARIANT_BOOL* result) {
    return Call([&] { *result = control_.LoadTextureFromSTDPicture(stdPictureRef); });
}
HRESULT MainControlObject::LoadTextureFromPictureBox(Variant& PicBoxRef, VARIANT_BOOL* result) {
    return Call([&] { *result = control_.LoadTextureFromPictureBox(PicBoxRef); });
}
HRESULT MainControlObject::LoadTextureFromFile(const std::string& FileName,
                                               VARIANT_BOOL* result) {
    return Call([&] { *result = control_.LoadTextureFromFile(FileName); });
}
HRESULT MainControlObject::CleanUp() {
    return Call([&] {
        control_.RefuseWhileRunning("CleanUp");
        control_.CleanUp();
    });
}
HRESULT MainControlObject::LoadTexture(const std::string& FileName, VARIANT_BOOL* result) {
    return Call([&] { *result = control_.LoadTexture(FileName); });
}
HRESULT MainControlObject::PauseComponent() {
    return Call([&] { control_.PauseComponent(); });
}
HRESULT MainControlObject::ResumeComponent() {
    return Call([&] { control_.ResumeComponent(); });
}
HRESULT MainControlObject::GetPictureBoxRef(Variant* result) {
    return Call([&] { *result = control_.GetPictureBoxRef(); });
}

// ---- IDispatch: the member table reaches the members above.

namespace {

// A picture-object parameter: the object, Nothing, or a type mismatch.
com::IDispatch* PictureArg(DispArgs& a, std::size_t i) { return a[i].AsDispatch().get(); }

using Self = MainControlObject;
const com::DispatchTable<Self>& Table() {
    static const com::DispatchTable<Self> table(
        MainControlInterfaceInfo(),
        {
            {dispid::EndNow, MemberKind::PropertyGet,
             [](Self& s, DispArgs&, Variant* r) {
                 VARIANT_BOOL v = 0;
                 const HRESULT hr = s.get_EndNow(&v);
                 *r = Variant::FromBool(v);
                 return hr;
             }},
            {dispid::EndNow, MemberKind::PropertyPut,
             [](Self& s, DispArgs& a, Variant*) { return s.put_EndNow(a.Bool(0)); }},
            {dispid::GetClickedHotspot, MemberKind::Method,
             [](Self& s, DispArgs&, Variant* r) {
                 std::int16_t v = 0;
                 const HRESULT hr = s.GetClickedHotspot(&v);
                 *r = Variant(v);
                 return hr;
             }},
            {dispid::ResetClickedHotspot, MemberKind::Method,
             [](Self& s, DispArgs&, Variant* r) { return s.ResetClickedHotspot(r); }},
            {dispid::PassHotspotsReference, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant*) { return s.PassHotspotsReference(a[0]); }},
            {dispid::PassTimedEventReference, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant*) { return s.PassTimedEventReference(a[0]); }},
            {dispid::PassActionObjectReference, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant*) { return s.PassActionObjectReference(a[0]); }},
            {dispid::IsEngineRunning, MemberKind::Method,
             [](Self& s, DispArgs&, Variant* r) {
                 VARIANT_BOOL v = 0;
                 const HRESULT hr = s.IsEngineRunning(&v);
                 *r = Variant::FromBool(v);
                 return hr;
             }},
            {dispid::Pause, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant*) {
                 return s.Pause(a.R8(0), a.OptionalBool(1, com::VARIANT_FALSE));
             }},
            {dispid::StartEngine, MemberKind::Method,
             [](Self& s, DispArgs&, Variant*) { return s.StartEngine(); }},
            {dispid::DoEngineSingleLoop, MemberKind::Method,
             [](Self& s, DispArgs&, Variant*) { return s.DoEngineSingleLoop(); }},
            {dispid::StopEngine, MemberKind::Method,
             [](Self& s, DispArgs&, Variant*) { return s.StopEngine(); }},
            {dispid::LoadPictureFromSTDPicture, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant*) {
                 return s.LoadPictureFromSTDPicture(PictureArg(a, 0), a.Str(1));
             }},
            {dispid::LoadPictureFromPictureBox, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant*) { return s.LoadPictureFromPictureBox(a[0]); }},
            {dispid::LockMouse, MemberKind::Method,
             [](Self& s, DispArgs&, Variant*) { return s.LockMouse(); }},
            {dispid::UnlockMouse, MemberKind::Method,
             [](Self& s, DispArgs&, Variant*) { return s.UnlockMouse(); }},
            {dispid::SetAngle, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant*) { return s.SetAngle(a.I4(0)); }},
            {dispid::SetCylinderHeight, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant*) { return s.SetCylinderHeight(a.I4(0)); }},
            {dispid::BltToPicBox, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant*) { return s.BltToPicBox(a[0]); }},
            {dispid::DoBltToPicMain, MemberKind::Method,
             [](Self& s, DispArgs&, Variant*) { return s.DoBltToPicMain(); }},
            {dispid::MainLoop, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant*) {
                 return s.MainLoop(a.OptionalBool(0, com::VARIANT_FALSE));
             }},
            {dispid::Init, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant* r) {
                 VARIANT_BOOL v = 0;
                 const HRESULT hr = s.Init(a.I4(0), &v);
                 if (com::Succeeded(hr)) *r = Variant::FromBool(v);
                 return hr;
             }},
            {dispid::LoadTextureFromSTDPicture, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant* r) {
                 VARIANT_BOOL v = 0;
                 const HRESULT hr = s.LoadTextureFromSTDPicture(PictureArg(a, 0), &v);
                 if (com::Succeeded(hr)) *r = Variant::FromBool(v);
                 return hr;
             }},
            {dispid::LoadTextureFromPictureBox, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant* r) {
                 VARIANT_BOOL v = 0;
                 const HRESULT hr = s.LoadTextureFromPictureBox(a[0], &v);
                 if (com::Succeeded(hr)) *r = Variant::FromBool(v);
                 return hr;
             }},
            {dispid::LoadTextureFromFile, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant* r) {
                 VARIANT_BOOL v = 0;
                 const HRESULT hr = s.LoadTextureFromFile(a.Str(0), &v);
                 if (com::Succeeded(hr)) *r = Variant::FromBool(v);
                 return hr;
             }},
            {dispid::CleanUp, MemberKind::Method,
             [](Self& s, DispArgs&, Variant*) { return s.CleanUp(); }},
            {dispid::LoadTexture, MemberKind::Method,
             [](Self& s, DispArgs& a, Variant* r) {
                 VARIANT_BOOL v = 0;
                 const HRESULT hr = s.LoadTexture(a.Str(0), &v);
                 if (com::Succeeded(hr)) *r = Variant::FromBool(v);
                 return hr;
             }},
            {dispid::PauseComponent, MemberKind::Method,
             [](Self& s, DispArgs&, Variant*) { return s.PauseComponent(); }},
            {dispid::ResumeComponent, MemberKind::Method,
             [](Self& s, DispArgs&, Variant*) { return s.ResumeComponent(); }},
            {dispid::GetPictureBoxRef, MemberKind::Method,
             [](Self& s, DispArgs&, Variant* r) { return s.GetPictureBoxRef(r); }},
        });
    return table;
}

}  // namespace

HRESULT MainControlObject::GetIDsOfNames(std::string_view name, com::DISPID* id) {
    return Table().GetIDsOfNames(name, id);
}

HRESULT MainControlObject::Invoke(com::DISPID id, std::uint16_t flags, std::span<Variant> args,
                                  Variant* result, com::ExcepInfo* excep) {
    return Table().Invoke(*this, id, flags, args, result, excep);
}

const com::InterfaceInfo* MainControlObject::GetTypeInfo() { return &MainControlInterfaceInfo(); }

}  // namespace orvo
