// Copies of the rendered view into a host picture box or into picMain.
#include "com/core/dispatch.h"
#include "control/viewer/main_control.h"

namespace orvo {

void MainControl_ID6::BltToPicBox(com::Variant& NewPicBoxForBlt) {
    picBltTarget = RequirePictureBox(NewPicBoxForBlt);
}

void MainControl_ID6::CopyStep() {
    // The whole back buffer goes to (0, 0) with the window's current size, stretched when the
    // window has changed size since Init.
    auto copyInto = [this](const com::Variant& box) {
        rPicBlt = RECT{0, 0, CheckedDifference(rWindow.Right, rWindow.Left),
                       CheckedDifference(rWindow.Bottom, rWindow.Top)};
        const HDC hdc = com::late::Get(box, "hDC").ToI4();
        Use(ddsBackBuffer).BltToDC(hdc, rBackBuffer, rPicBlt);
    };
    if (picBltTarget) {
        copyInto(com::Variant(picBltTarget));
        picBltTarget = nullptr;
    }
    if (bBltToPicMainRequested == VARIANT_TRUE) {
        copyInto(GetPictureBoxRef());
        bBltToPicMainRequested = VARIANT_FALSE;
    }
}

}  // namespace orvo
