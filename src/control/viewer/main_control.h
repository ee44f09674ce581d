#pragma once
// MainControl_ID6: the panorama viewer. One object owning the engine state record and the
// child controls; its procedures live in the folder of the subsystem they belong to
// (render/, images/, input/, engine/), and call only those of the folders before them
// (cmake/layers.txt; the test architecture.calls checks it). Procedures raise com::Error;
// the automation interface (main_control_object.h) turns that into the status the host sees.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "com/core/dispatch.h"
#include "control/viewer/engine_state.h"
#include "dx7/dx7.h"
#include "hosting/control_array.h"
#include "hosting/image_control.h"
#include "hosting/label.h"
#include "hosting/picture_box.h"
#include "hosting/timer.h"
#include "hosting/user_control.h"

namespace orvo {

using com::VARIANT_BOOL;
using com::VARIANT_FALSE;
using com::VARIANT_TRUE;

class MainControl_ID6 : public hosting::UserControl {
public:
    // The hosting runtime keeps the control's automation object alive while the control's own
    // events run (the host may drop it from inside the frame loop's yield).
    MainControl_ID6();
    ~MainControl_ID6() override;

    // ---- Engine state record, in its order. All zero until Initialize.
    VARIANT_BOOL EndNow = 0;
    std::int32_t lMainHwnd = 0;
    VARIANT_BOOL bMouseLocked = 0;
    com::ComPtr<com::IDispatch> picPendingTextureSource;
    com::ComPtr<com::IDispatch> picBltTarget;
    VARIANT_BOOL bBltToPicMainRequested = 0;
    VARIANT_BOOL bTextureReloadPending = 0;
    std::int32_t lRequestedAnglePlusOne = 0;
    com::Variant vHotspotImages;
    std::int32_t lPanoramaWidth = 0;
    std::int32_t lPanoramaHeight = 0;
    std::int16_t iClickedHotspot = 0;
    com::Variant vTimedEventTimer;
    com::Variant vActionObject;
    VARIANT_BOOL bEngineRunning = 0;
    VARIANT_BOOL bComponentPaused = 0;
    std::int32_t lCylinderHeight = 0;
    com::ComPtr<DirectX7> objDX;
    com::ComPtr<DirectDraw7> objDD;
    com::ComPtr<DirectDrawSurface7> ddsPrimary;
    com::ComPtr<DirectDrawSurface7> ddsBackBuffer;
    com::ComPtr<Direct3D7> objD3D;
    com::ComPtr<Direct3DDevice7> objD3DDevice;
    D3DVIEWPORT7 udtViewport{};
    D3DMATERIAL7 udtMaterial{};
    com::ComPtr<DirectDrawSurface7> ddsTexture;
    D3DVECTOR udtViewAngles{};
    std::vector<CylinderStrip> aCylinderStrips;
    com::ComPtr<DirectInput7> objDI;
    com::ComPtr<DirectInputDevice7> objDIMouse;
    DIMOUSESTATE udtMouseState{};
    com::ComPtr<DirectDrawClipper> objClipper;
    RECT rBackBuffer{};
    RECT rWindow{};
    RECT rPicBlt{};

    // ---- Child controls, with their design settings.
    com::ComPtr<hosting::Timer> timerStartEngine;
    com::ComPtr<hosting::PictureBox> picMain;
    com::ComPtr<hosting::PictureBox> PicDebug;
    com::ComPtr<hosting::Label> Label1, Label2, Label3, Label4, Label5;
    com::ComPtr<hosting::ControlArray> imgInvisiblePointer;

    // ---- Methods whose whole behaviour is a read or a write of the state.
    std::int16_t GetClickedHotspot() const { return iClickedHotspot; }
    com::Variant ResetClickedHotspot();
    void PassHotspotsReference(com::Variant& imgRef);
    void PassTimedEventReference(com::Variant& timerRef);
    void PassActionObjectReference(com::Variant& ActionObjRef);
    VARIANT_BOOL IsEngineRunning() const { return bEngineRunning; }
    void StartEngine();
    void StopEngine();
    void SetAngle(std::int32_t lAngle);
    void SetCylinderHeight(std::int32_t lCylinderHeightParam);
    void DoBltToPicMain();
    com::Variant GetPictureBoxRef();
    // The trace hook, called at fixed points by every subsystem.
    void DebugTrace(std::string_view sMessage);

    // ---- Engine run sequence, busy wait and frame loop (engine/).
    void timerStartEngine_Timer();
    void DoEngineSingleLoop();
    void RunEngine(VARIANT_BOOL bDoNotloop);
    void Pause(double dInterval, VARIANT_BOOL bNoDoEvents);
    void MainLoop(VARIANT_BOOL bDoNotloop);
    void ReadMouse();

    // ---- Device set-up and teardown, the relative mouse device, mesh, view and scene (render/).
    VARIANT_BOOL Init(std::int32_t lHwnd);
    void CleanUp();
    void InitMouseInput();
    void ReleaseMouseInput();
    void BuildCylinder(D3DVECTOR& size, std::int32_t& n);
    void BuildCylinderRing(std::vector<D3DVERTEX>& ring, D3DVECTOR& size, std::int32_t& n);
    void UpdateView(D3DVECTOR& change);
    void SetViewAngle(std::int32_t lAngle);
    void SetViewMatrix();
    void SetupProjection();
    void SetupMaterial();
    void SetupRenderStates();
    void DrawCylinder();

    // ---- Texture loading, picture sources and copies (images/).
    void LoadPictureFromSTDPicture(com::IDispatch* stdPictureRef, const std::string& sTempFolder);
    void LoadPictureFromPictureBox(com::Variant& PicBoxRef);
    void BltToPicBox(com::Variant& NewPicBoxForBlt);
    VARIANT_BOOL LoadTextureFromSTDPicture(com::IDispatch* stdPictureRef);
    VARIANT_BOOL LoadTextureFromPictureBox(const com::Variant& PicBoxRef);
    VARIANT_BOOL LoadTextureFromFile(const std::string& FileName);
    VARIANT_BOOL LoadTexture(const std::string& FileName);
    void TextureReloadStep();
    void CopyStep();
    // The object of a picture-box argument; type mismatch for anything else.
    static com::ComPtr<com::IDispatch> RequirePictureBox(const com::Variant& argument);
    // A picture-object argument; type mismatch for any other object.
    static com::Variant RequirePicture(com::IDispatch* argument);

    // ---- Mouse capture, pausing the mouse device, hotspots, Escape and the menu (input/).
    void LockMouse();
    void UnlockMouse();
    void PauseComponent();
    void ResumeComponent();
    void HoverStep();
    std::int16_t HotspotClick();  // the index hit, 0 for none
    void CallMenu(const char* member);
    void picMain_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);

    // ---- Guards of the automation interface: what a host may not do while a run or a frame
    // loop is under way, because the code below it on the stack still uses the rendering
    // objects. What each re-entrant call does is listed in engine/busy_scope.h.
    bool RunInProgress() const { return runDepth_ > 0 || loopDepth_ > 0; }
    void RefuseWhileRunning(std::string_view member) const;
    // Drops every host object the control holds (hotspots, timer, action object, pictures,
    // copy target), so that no reference cycle through the host outlives the control.
    void ReleaseHostReferences();

    // Receives every trace marker; for tests of the run sequence. Nothing is kept otherwise.
    std::function<void(std::string_view)> traceObserver;

protected:
    void UserControl_Initialize() override;
    void UserControl_Resize() override;
    void UserControl_Show() override;
    void UserControl_Terminate() override;  // engine/: ends a run under way first
    void UserControl_KeyDown(std::int16_t& KeyCode, std::int16_t Shift) override;  // input/

private:
    // The DirectX root object, created on first use whenever it is empty.
    DirectX7& DX();
    void BuildChildControls();

    template <class MakeSurface>
    VARIANT_BOOL LoadWithDevice(std::int32_t flags, bool showBusyPointer, MakeSurface&& make);

    // The picture object of the last LoadPictureFromSTDPicture, when it came after the last
    // LoadPictureFromPictureBox: the reload step then loads from it.
    com::ComPtr<com::IDispatch> pendingPicture_;
    bool pendingSourceIsPicture_ = false;
    int runDepth_ = 0;               // run sequences under way on the stack
    int loopDepth_ = 0;              // frame loops under way on the stack
    bool loopFromRun_ = false;       // the run sequence is entering its own frame loop
    bool cleanUpDeferred_ = false;   // Terminate arrived during a run or a frame loop
    // Runs what Terminate deferred, once the last run or frame loop has unwound.
    void EndOfBusyScope();
    friend struct BusyScope;
};

// The status of a control array asked for an element it lacks.
inline constexpr com::HRESULT kControlArrayElementMissing = com::MakeHResult(0x800A0154);

// b subtracted from a as a 32-bit integer; overflow is an error.
std::int32_t CheckedDifference(std::int32_t a, std::int32_t b);
// A floating-point value as a 32-bit integer after the caller's rounding; overflow is an error.
std::int32_t CheckedLong(double value);

// The object a reference points at, or "object variable not set" when it is empty.
template <class T>
T& Use(const com::ComPtr<T>& p) {
    if (!p) com::Raise(com::CTL_E_OBJECTNOTSET);
    return *p;
}

}  // namespace orvo
