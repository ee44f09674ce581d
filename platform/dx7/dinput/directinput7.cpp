/*
 * Offers the system mouse as an input device whose motion and buttons come from the back end. A
 * device must be given its data format, then acquired, before its state can be read; formatSet_
 * and acquired_ hold that order, and a call out of turn raises.
 */
#include "dx7/dinput/directinput7.h"

#include <string>

#include "backend/backend.h"
#include "dx7/fault.h"

com::ComPtr<DirectInputDevice7> DirectInput7::CreateDevice(std::string_view guid) {
    constexpr std::string_view op = "DirectInput7.CreateDevice";
    dx7::CheckFault(faults::Fault::DirectInput7_CreateDevice, DIERR_GENERIC);
    if (guid != "GUID_SysMouse")
        dx7::Fail(op, DIERR_DEVICENOTREG,
                  "no device \"" + std::string(guid) + "\"; only the system mouse (GUID_SysMouse) exists");
    return com::Make<DirectInputDevice7>();
}

void DirectInputDevice7::SetCommonDataFormat(std::int32_t format) {
    constexpr std::string_view op = "DirectInputDevice7.SetCommonDataFormat";
    dx7::CheckFault(faults::Fault::DirectInputDevice7_SetCommonDataFormat, DIERR_GENERIC);
    if (format != DIFORMAT_MOUSE)
        dx7::Fail(op, DIERR_INVALIDPARAM,
                  "the mouse reads only DIFORMAT_MOUSE (2), got " + std::to_string(format));
    if (acquired_) dx7::Fail(op, DIERR_ACQUIRED, "unacquire the device before changing its data format");
    formatSet_ = true;
}

void DirectInputDevice7::Acquire() {
    constexpr std::string_view op = "DirectInputDevice7.Acquire";
    dx7::CheckFault(faults::Fault::DirectInputDevice7_Acquire, DIERR_GENERIC);
    if (!formatSet_) dx7::Fail(op, DIERR_INVALIDPARAM, "set the data format before acquiring");
    // A repeated Acquire returns before the counts are read below, so motion waiting for the next
    // GetDeviceStateMouse is not lost.
    if (acquired_) return;
    (void)backend::Current().ReadMouseCounts();  // motion made while not acquired is not ours
    acquired_ = true;
}

void DirectInputDevice7::Unacquire() {
    dx7::CheckFault(faults::Fault::DirectInputDevice7_Unacquire, DIERR_GENERIC);
    // Harmless on a device that is not acquired. formatSet_ stays set, so the device can be
    // acquired again without choosing the format anew.
    acquired_ = false;
}

void DirectInputDevice7::GetDeviceStateMouse(DIMOUSESTATE& state) {
    constexpr std::string_view op = "DirectInputDevice7.GetDeviceStateMouse";
    dx7::CheckFault(faults::Fault::DirectInputDevice7_GetDeviceStateMouse, DIERR_GENERIC);
    if (!formatSet_) dx7::Fail(op, DIERR_INVALIDPARAM, "the data format has not been set");
    if (!acquired_) dx7::Fail(op, DIERR_NOTACQUIRED, "the device is not acquired");
    // Read once into a local, since reading uses up the motion: a second call for another axis
    // would miss what the first one took. When a check above raises, state is left untouched.
    const backend::MouseCounts counts = backend::Current().ReadMouseCounts();
    state.lX = counts.dx;
    state.lY = counts.dy;
    state.lZ = counts.dz;
    state.buttons = counts.buttons;
}
