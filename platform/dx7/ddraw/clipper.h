#pragma once
// DirectDrawClipper: binds a window, so that blits onto the primary surface only touch the
// window's visible part.
#include <cstdint>

#include "dx7/export.h"
#include "dx7/object.h"

class ORVO_DX7_API DirectDrawClipper final : public dx7::DxObject<DirectDrawClipper> {
public:
    static constexpr com::IID iid{0x5D0A7C01, 0x3B6E, 0x4F21, {0x9A, 0x11, 0x7C, 0x0D, 0x70, 0x01, 0x00, 0x03}};

    // The window must exist; 0 unbinds.
    void SetHWnd(std::int32_t hwnd);
    std::int32_t GetHWnd() const { return hwnd_; }

private:
    std::int32_t hwnd_ = 0;
};
