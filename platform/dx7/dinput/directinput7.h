#pragma once
// DirectInput7 and the system mouse device, read by polling its immediate state.
#include <cstdint>
#include <string_view>

#include "com/core/unknown.h"
#include "dx7/export.h"
#include "dx7/object.h"
#include "dx7/types.h"

class DirectInputDevice7;

class ORVO_DX7_API DirectInput7 final : public dx7::DxObject<DirectInput7> {
public:
    static constexpr com::IID iid{0x5D0A7C01, 0x3B6E, 0x4F21, {0x9A, 0x11, 0x7C, 0x0D, 0x70, 0x01, 0x00, 0x20}};

    // Only "GUID_SysMouse" (else DIERR_DEVICENOTREG).
    com::ComPtr<DirectInputDevice7> CreateDevice(std::string_view guid);
};

// The system mouse. Relative motion comes from the back end; motion that happens while the
// device is not acquired is dropped, so a reading only ever sees motion made while acquired.
class ORVO_DX7_API DirectInputDevice7 final : public dx7::DxObject<DirectInputDevice7> {
public:
    static constexpr com::IID iid{0x5D0A7C01, 0x3B6E, 0x4F21, {0x9A, 0x11, 0x7C, 0x0D, 0x70, 0x01, 0x00, 0x21}};

    // Only DIFORMAT_MOUSE (else DIERR_INVALIDPARAM); not while acquired (DIERR_ACQUIRED).
    void SetCommonDataFormat(std::int32_t format);
    // Needs the data format (DIERR_INVALIDPARAM). Acquiring an acquired device changes nothing.
    void Acquire();
    // Unacquiring an unacquired device changes nothing.
    void Unacquire();
    // Counts since the previous reading (or since Acquire). Fails with DIERR_INVALIDPARAM
    // before the data format is set and with DIERR_NOTACQUIRED while not acquired.
    void GetDeviceStateMouse(DIMOUSESTATE& state);

    bool IsAcquired() const { return acquired_; }

private:
    bool formatSet_ = false;
    bool acquired_ = false;
};
