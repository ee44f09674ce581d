#pragma once
// _MainControl_ID6, the viewer's dual interface: its virtual members stand in the order of
// the interface's function table, each returning a status with results as out values.
#include <cstdint>
#include <string>

#include "com/core/dispatch.h"
#include "control/server/identity.h"

namespace orvo {

using com::HRESULT;
using com::VARIANT_BOOL;

struct _MainControl_ID6 : com::IDispatch {
    static constexpr com::IID iid = IID__MainControl_ID6;

    virtual HRESULT get_EndNow(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_EndNow(VARIANT_BOOL value) = 0;
    virtual HRESULT GetClickedHotspot(std::int16_t* result) = 0;
    virtual HRESULT ResetClickedHotspot(com::Variant* result) = 0;
    virtual HRESULT PassHotspotsReference(com::Variant& imgRef) = 0;
    virtual HRESULT PassTimedEventReference(com::Variant& timerRef) = 0;
    virtual HRESULT PassActionObjectReference(com::Variant& ActionObjRef) = 0;
    virtual HRESULT IsEngineRunning(VARIANT_BOOL* result) = 0;
    virtual HRESULT Pause(double dInterval, VARIANT_BOOL bNoDoEvents) = 0;
    virtual HRESULT StartEngine() = 0;
    virtual HRESULT DoEngineSingleLoop() = 0;
    virtual HRESULT StopEngine() = 0;
    virtual HRESULT LoadPictureFromSTDPicture(com::IDispatch* stdPictureRef,
                                              const std::string& sTempFolder) = 0;
    virtual HRESULT LoadPictureFromPictureBox(com::Variant& PicBoxRef) = 0;
    virtual HRESULT LockMouse() = 0;
    virtual HRESULT UnlockMouse() = 0;
    virtual HRESULT SetAngle(std::int32_t lAngle) = 0;
    virtual HRESULT SetCylinderHeight(std::int32_t lCylinderHeightParam) = 0;
    virtual HRESULT BltToPicBox(com::Variant& NewPicBoxForBlt) = 0;
    virtual HRESULT DoBltToPicMain() = 0;
    virtual HRESULT MainLoop(VARIANT_BOOL bDoNotloop) = 0;
    virtual HRESULT Init(std::int32_t lHwnd, VARIANT_BOOL* result) = 0;
    virtual HRESULT LoadTextureFromSTDPicture(com::IDispatch* stdPictureRef,
                                              VARIANT_BOOL* result) = 0;
    virtual HRESULT LoadTextureFromPictureBox(com::Variant& PicBoxRef, VARIANT_BOOL* result) = 0;
    virtual HRESULT LoadTextureFromFile(const std::string& FileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT CleanUp() = 0;
    virtual HRESULT LoadTexture(const std::string& FileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT PauseComponent() = 0;
    virtual HRESULT ResumeComponent() = 0;
    virtual HRESULT GetPictureBoxRef(com::Variant* result) = 0;
};

// Dispatch identifiers of _MainControl_ID6.
namespace dispid {
inline constexpr com::DISPID EndNow = 0x40030024;
inline constexpr com::DISPID GetClickedHotspot = 0x60030003;
inline constexpr com::DISPID ResetClickedHotspot = 0x60030004;
inline constexpr com::DISPID PassHotspotsReference = 0x60030005;
inline constexpr com::DISPID PassTimedEventReference = 0x60030006;
inline constexpr com::DISPID PassActionObjectReference = 0x60030007;
inline constexpr com::DISPID IsEngineRunning = 0x60030008;
inline constexpr com::DISPID Pause = 0x6003000B;
inline constexpr com::DISPID StartEngine = 0x6003000C;
inline constexpr com::DISPID DoEngineSingleLoop = 0x6003000D;
inline constexpr com::DISPID StopEngine = 0x60030010;
inline constexpr com::DISPID LoadPictureFromSTDPicture = 0x60030011;
inline constexpr com::DISPID LoadPictureFromPictureBox = 0x60030012;
inline constexpr com::DISPID LockMouse = 0x60030013;
inline constexpr com::DISPID UnlockMouse = 0x60030014;
inline constexpr com::DISPID SetAngle = 0x60030015;
inline constexpr com::DISPID SetCylinderHeight = 0x60030016;
inline constexpr com::DISPID BltToPicBox = 0x60030017;
inline constexpr com::DISPID DoBltToPicMain = 0x60030018;
inline constexpr com::DISPID MainLoop = 0x6003001A;
inline constexpr com::DISPID Init = 0x6003001C;
inline constexpr com::DISPID LoadTextureFromSTDPicture = 0x6003001F;
inline constexpr com::DISPID LoadTextureFromPictureBox = 0x60030020;
inline constexpr com::DISPID LoadTextureFromFile = 0x60030021;
inline constexpr com::DISPID CleanUp = 0x60030026;
inline constexpr com::DISPID LoadTexture = 0x6003002C;
inline constexpr com::DISPID PauseComponent = 0x6003002D;
inline constexpr com::DISPID ResumeComponent = 0x6003002E;
inline constexpr com::DISPID GetPictureBoxRef = 0x6003002F;
inline constexpr com::DISPID Click = 1;  // the event
inline constexpr com::DISPID SetMainControlRef = 0x60030000;  // the companion's one member
}  // namespace dispid

}  // namespace orvo
