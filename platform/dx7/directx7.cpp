/*
 * Makes the root object and, from it, the DirectDraw and DirectInput objects, and looks up window
 * rectangles. Fault injection is asked first in each operation, so an armed fault raises before an
 * argument is checked or an object made.
 */
#include "dx7/directx7.h"

#include <string>

#include "dx7/ddraw/directdraw7.h"
#include "dx7/dinput/directinput7.h"
#include "dx7/fault.h"
#include "user32/user32.h"

com::ComPtr<DirectX7> CreateDirectX7() {
    dx7::CheckFault(faults::Fault::DirectX7_New);
    return com::Make<DirectX7>();
}

com::ComPtr<DirectDraw7> DirectX7::DirectDrawCreate(std::string_view guid) {
    constexpr std::string_view op = "DirectX7.DirectDrawCreate";
    dx7::CheckFault(faults::Fault::DirectX7_DirectDrawCreate);
    // Fail does not return, so only an empty guid reaches the creation below.
    if (!guid.empty())
        dx7::Fail(op, DDERR_INVALIDDIRECTDRAWGUID,
                  "unknown display driver \"" + std::string(guid) + "\"; \"\" is the default driver");
    return com::Make<DirectDraw7>();
}

com::ComPtr<DirectInput7> DirectX7::DirectInputCreate() {
    dx7::CheckFault(faults::Fault::DirectX7_DirectInputCreate);
    return com::Make<DirectInput7>();
}

void DirectX7::GetWindowRect(std::int32_t hwnd, RECT& r) {
    constexpr std::string_view op = "DirectX7.GetWindowRect";
    dx7::CheckFault(faults::Fault::DirectX7_GetWindowRect);
    // The lookup fills a local, so r keeps its old value when the window does not exist and Fail
    // raises.
    RECT out;
    if (!::GetWindowRect(hwnd, &out))
        dx7::Fail(op, DDERR_INVALIDPARAMS, "window " + std::to_string(hwnd) + " does not exist");
    r = out;
}
