/*
 * Gives the DirectX operations their status values: general failures reuse the common COM codes,
 * and MakeDdStatus builds the DirectDraw and Direct3D ones. Several names share one value, so a
 * caller cannot tell DDERR_GENERIC from DIERR_GENERIC by number.
 */
#pragma once
// The failure statuses of DirectDraw, Direct3D and DirectInput, with the old platform's numbers.
#include "com/core/hresult.h"

namespace dx7::detail {
// DirectDraw and Direct3D number their own failures under facility 0x876.
constexpr com::HRESULT MakeDdStatus(std::uint32_t code) {
    // The code fills the low 16 bits and must stay below 0x10000, or it would spill into the
    // facility. Code 100 is 0x64 and gives 0x88760064.
    return com::MakeHResult(0x88760000u | code);
}
}  // namespace dx7::detail

constexpr com::HRESULT DD_OK = 0;
constexpr com::HRESULT DDERR_GENERIC = com::E_FAIL;
constexpr com::HRESULT DDERR_UNSUPPORTED = com::E_NOTIMPL;
constexpr com::HRESULT DDERR_INVALIDPARAMS = com::E_INVALIDARG;
constexpr com::HRESULT DDERR_OUTOFMEMORY = com::E_OUTOFMEMORY;
constexpr com::HRESULT DDERR_INVALIDCAPS = dx7::detail::MakeDdStatus(100);
constexpr com::HRESULT DDERR_INVALIDOBJECT = dx7::detail::MakeDdStatus(130);
constexpr com::HRESULT DDERR_INVALIDPIXELFORMAT = dx7::detail::MakeDdStatus(145);
constexpr com::HRESULT DDERR_INVALIDRECT = dx7::detail::MakeDdStatus(150);
constexpr com::HRESULT DDERR_NOCLIPLIST = dx7::detail::MakeDdStatus(205);
constexpr com::HRESULT DDERR_NOCOOPERATIVELEVELSET = dx7::detail::MakeDdStatus(212);
constexpr com::HRESULT DDERR_NOTFOUND = dx7::detail::MakeDdStatus(255);
constexpr com::HRESULT DDERR_NODC = dx7::detail::MakeDdStatus(586);
constexpr com::HRESULT DDERR_DCALREADYCREATED = dx7::detail::MakeDdStatus(620);
constexpr com::HRESULT DDERR_INVALIDDIRECTDRAWGUID = dx7::detail::MakeDdStatus(561);

// Direct3D shares the facility with DirectDraw, so its codes must not collide with those above;
// 705 gives 0x887602C1.
constexpr com::HRESULT D3DERR_INVALID_DEVICE = dx7::detail::MakeDdStatus(705);
constexpr com::HRESULT D3DERR_INITFAILED = dx7::detail::MakeDdStatus(706);
constexpr com::HRESULT D3DERR_INVALIDPRIMITIVETYPE = dx7::detail::MakeDdStatus(782);
constexpr com::HRESULT D3DERR_INVALIDVERTEXTYPE = dx7::detail::MakeDdStatus(783);

constexpr com::HRESULT DI_OK = 0;
constexpr com::HRESULT DIERR_GENERIC = com::E_FAIL;
constexpr com::HRESULT DIERR_INVALIDPARAM = com::E_INVALIDARG;
// Win32 error 12 wrapped as an HRESULT: 0x8007 marks a failure in the Win32 facility and 0x000C is
// the error.
constexpr com::HRESULT DIERR_NOTACQUIRED = com::MakeHResult(0x8007000C);
// Win32 error 170 (0xAA), busy, wrapped the same way.
constexpr com::HRESULT DIERR_ACQUIRED = com::MakeHResult(0x800700AA);
constexpr com::HRESULT DIERR_DEVICENOTREG = com::REGDB_E_CLASSNOTREG;
