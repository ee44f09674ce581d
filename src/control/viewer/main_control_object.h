#pragma once
// The automation object of the viewer: _MainControl_ID6 on top of MainControl_ID6. Both the
// dispatch path and the early-bound path reach the same members here.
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
    HRESULT get_EndNow(VARIANT_BOOL* value) override;
    HRESULT put_EndNow(VARIANT_BOOL value) override;
    HRESULT GetClickedHotspot(std::int16_t* result) override;
    HRESULT ResetClickedHotspot(com::Variant* result) override;
    HRESULT PassHotspotsReference(com::Variant& imgRef) override;
    HRESULT PassTimedEventReference(com::Variant& timerRef) override;
    HRESULT PassActionObjectReference(com::Variant& ActionObjRef) override;
    HRESULT IsEngineRunning(VARIANT_BOOL* result) override;
    HRESULT Pause(double dInterval, VARIANT_BOOL bNoDoEvents) override;
    HRESULT StartEngine() override;
    HRESULT DoEngineSingleLoop() override;
    HRESULT StopEngine() override;
    HRESULT LoadPictureFromSTDPicture(com::IDispatch* stdPictureRef,
                                      const std::string& sTempFolder) override;
    HRESULT LoadPictureFromPictureBox(com::Variant& PicBoxRef) override;
    HRESULT LockMouse() override;
    HRESULT UnlockMouse() override;
    HRESULT SetAngle(std::int32_t lAngle) override;
    HRESULT SetCylinderHeight(std::int32_t lCylinderHeightParam) override;
    HRESULT BltToPicBox(com::Variant& NewPicBoxForBlt) override;
    HRESULT DoBltToPicMain() override;
    HRESULT MainLoop(VARIANT_BOOL bDoNotloop) override;
    HRESULT Init(std::int32_t lHwnd, VARIANT_BOOL* result) override;
    HRESULT LoadTextureFromSTDPicture(com::IDispatch* stdPictureRef, VARIANT_BOOL* result) override;
    HRESULT LoadTextureFromPictureBox(com::Variant& PicBoxRef, VARIANT_BOOL* result) override;
    HRESULT LoadTextureFromFile(const std::string& FileName, VARIANT_BOOL* result) override;
    HRESULT CleanUp() override;
    HRESULT LoadTexture(const std::string& FileName, VARIANT_BOOL* result) override;
    HRESULT PauseComponent() override;
    HRESULT ResumeComponent() override;
    HRESULT GetPictureBoxRef(com::Variant* result) override;
};

}  // namespace orvo
