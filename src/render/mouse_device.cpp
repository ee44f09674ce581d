// The relative mouse device. The run sequence sets it up after the rendering devices and
// CleanUp releases it with them, so it lives here, below both.
#include "control/viewer/main_control.h"

namespace orvo {

void MainControl_ID6::InitMouseInput() {
    DirectX7& dx = DX();
    objDI = dx.DirectInputCreate();
    objDIMouse = Use(objDI).CreateDevice("GUID_SysMouse");
    Use(objDIMouse).SetCommonDataFormat(DIFORMAT_MOUSE);
    if (objDIMouse) objDIMouse->Acquire();
}

void MainControl_ID6::ReleaseMouseInput() {
    if (objDIMouse) objDIMouse->Unacquire();
    objDIMouse = nullptr;
    objDI = nullptr;
}

}  // namespace orvo
