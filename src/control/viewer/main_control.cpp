#include "control/viewer/main_control.h"

#include <limits>

#include "com/core/error.h"

namespace orvo {

namespace {
// Error status of a host call that the running engine cannot take now.
constexpr com::HRESULT kEngineBusy = com::MakeHResult(0x800A0000u | 1001u);
}  // namespace

MainControl_ID6::MainControl_ID6() : hosting::UserControl(4800, 3600) {
    BuildChildControls();
}

MainControl_ID6::~MainControl_ID6() = default;

void MainControl_ID6::BuildChildControls() {
    // Design settings of the surface; positions and sizes in twips.
    timerStartEngine = AddTimer(1, false);
    timerStartEngine->onTimer = [this] { timerStartEngine_Timer(); };

    picMain = AddPictureBox(hWnd(), 0, 0, 4800, 3600, 0);
    picMain->onMouseDown = [this](std::int16_t button, std::int16_t shift, float x, float y) {
        picMain_MouseDown(button, shift, x, y);
    };

    // The debug panel is not shown at run time; nothing reads it.
    PicDebug = AddPictureBox(picMain->hWnd(), 240, 240, 1815, 2535, 1, false);
    const HWND debug = PicDebug->hWnd();
    Label1 = AddLabel(debug, 0, 0, 480, 195, "Label1", 2, true);
    Label2 = AddLabel(debug, 0, 480, 480, 195, "Label2", 3, true);
    Label3 = AddLabel(debug, 0, 1080, 480, 195, "Label3", 4, true);
    Label4 = AddLabel(debug, 0, 1680, 480, 195, "Label4", 5, true);
    Label5 = AddLabel(debug, 0, 2160, 90, 195, "0", 6, true);

    // Four images with a fully transparent custom pointer, placed diagonally.
    imgInvisiblePointer = hosting::CreateControlArray();
    const auto icon = hosting::CreatePicture(backend::Pixels(32, 32, 0), /*transparent=*/true);
    for (std::int16_t i = 0; i < 4; ++i) {
        auto image = AddImage(picMain->hWnd(), 2280 + 120 * i, 480 + 120 * i, 975, 1095);
        image->SetMousePointer(99);
        image->SetMouseIcon(icon);
        imgInvisiblePointer->Add(image, i);
    }
}

// ---- Lifecycle events.

void MainControl_ID6::UserControl_Initialize() {
    lMainHwnd = picMain->hWnd();
    lCylinderHeight = 700;
}

void MainControl_ID6::UserControl_Resize() {
    picMain->Move(0, 0, static_cast<float>(Width()), static_cast<float>(Height()));
}

void MainControl_ID6::UserControl_Show() { Refresh(); }

void MainControl_ID6::ReleaseHostReferences() {
    // Moved out first: releasing a host object may run host code that calls back in.
    com::Variant images = std::move(vHotspotImages), timer = std::move(vTimedEventTimer),
                 actions = std::move(vActionObject);
    vHotspotImages = vTimedEventTimer = vActionObject = com::Variant();
    auto source = std::move(picPendingTextureSource);
    auto target = std::move(picBltTarget);
    auto picture = std::move(pendingPicture_);
    picPendingTextureSource = picBltTarget = pendingPicture_ = nullptr;
}

// ---- Methods that read or write the state.

com::Variant MainControl_ID6::ResetClickedHotspot() {
    iClickedHotspot = 0;
    return com::Variant();
}

namespace {
// Stores a counted reference to the object an argument holds; "object required" otherwise.
void StoreObject(com::Variant& member, const com::Variant& argument) {
    if (!argument.IsObject()) com::Raise(com::CTL_E_OBJECTREQUIRED);
    member = com::Variant(argument.Deref().AsDispatch());
}
}  // namespace

void MainControl_ID6::PassHotspotsReference(com::Variant& imgRef) {
    StoreObject(vHotspotImages, imgRef);
}
void MainControl_ID6::PassTimedEventReference(com::Variant& timerRef) {
    StoreObject(vTimedEventTimer, timerRef);
}
void MainControl_ID6::PassActionObjectReference(com::Variant& ActionObjRef) {
    StoreObject(vActionObject, ActionObjRef);
}

void MainControl_ID6::StartEngine() {
    EndNow = VARIANT_FALSE;
    // During a run (or a host's own frame loop) the loop under way just goes on: the start
    // timer could only tick once that run has ended, and would start an unasked-for run
    // after the host's StopEngine.
    if (RunInProgress()) return;
    timerStartEngine->SetEnabled(true);
}

void MainControl_ID6::StopEngine() { EndNow = VARIANT_TRUE; }

void MainControl_ID6::SetAngle(std::int32_t lAngle) {
    // The frame loop doubles the heading in 32 bits; a heading that cannot be doubled is
    // refused here, so the request never reaches a frame that cannot serve it.
    if (lAngle > std::numeric_limits<std::int32_t>::max() / 2) com::Raise(com::CTL_E_OVERFLOW);
    lRequestedAnglePlusOne = lAngle + 1;
}

void MainControl_ID6::SetCylinderHeight(std::int32_t lCylinderHeightParam) {
    lCylinderHeight = lCylinderHeightParam;
    if (lCylinderHeight > 12000) lCylinderHeight = 12000;
    if (lCylinderHeight < 10) lCylinderHeight = 10;
}

void MainControl_ID6::DoBltToPicMain() { bBltToPicMainRequested = VARIANT_TRUE; }

com::Variant MainControl_ID6::GetPictureBoxRef() {
    return com::Variant(com::ComPtr<com::IDispatch>(picMain));
}

void MainControl_ID6::RefuseWhileRunning(std::string_view member) const {
    if (RunInProgress())
        com::Raise(kEngineBusy, std::string(member) +
                                    " is not available while the engine runs; call StopEngine "
                                    "and wait until IsEngineRunning is False");
}

std::int32_t CheckedDifference(std::int32_t a, std::int32_t b) {
    return CheckedLong(double(a) - double(b));
}

std::int32_t CheckedLong(double value) {
    if (!(value >= std::numeric_limits<std::int32_t>::min() &&
          value <= std::numeric_limits<std::int32_t>::max()))
        com::Raise(com::CTL_E_OVERFLOW);
    return static_cast<std::int32_t>(value);
}

DirectX7& MainControl_ID6::DX() {
    if (!objDX) objDX = CreateDirectX7();
    return *objDX;
}

}  // namespace orvo
