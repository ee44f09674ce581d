/*
 * Defines the status type, the tests for success and failure, and the named codes that the
 * dispatch and error code returns, throws and describes. The type is signed, so the failure bit is
 * the sign bit and both tests are plain comparisons with zero. The codes are compile-time
 * constants, which lets DescribeStatus use them as case labels; those it lists must therefore keep
 * distinct values.
 */
#pragma once
// Status codes as the old platform reported them: a 32-bit value whose top bit marks failure.
#include <cstdint>

namespace com {

using HRESULT = std::int32_t;

// Takes the code unsigned because a literal such as 0x80004005 is too large for a signed 32-bit
// integer. The cast keeps the bits, giving -2147467259.
constexpr HRESULT MakeHResult(std::uint32_t value) { return static_cast<HRESULT>(value); }
// Any non-negative value counts as success, S_FALSE included, so comparing with S_OK instead would
// treat S_FALSE as a failure.
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT E_ABORT = MakeHResult(0x80004004);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005);

// Dispatch failures.
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = MakeHResult(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009);
// Not the same value as CTL_E_OVERFLOW; a test for one doesn't match the other. The same holds for
// the two type mismatch codes.
constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000B);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHResult(0x8002000F);

// Class objects and registration.
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
constexpr HRESULT REGDB_E_READREGDB = MakeHResult(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = MakeHResult(0x80040151);
constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeHResult(0x8004015D);
constexpr HRESULT CO_E_ERRORINDLL = MakeHResult(0x800401F9);

// The automation runtime's numbered errors, as the failure statuses a host sees:
// 0x800A0000 plus the error number.
constexpr HRESULT AutomationError(std::uint16_t number) {
    // The low sixteen bits of the base are zero and the number has only sixteen, so the OR equals
    // an addition and can't disturb the upper half: 11 gives 0x800A000B, and 424 gives 0x800A01A8.
    return MakeHResult(0x800A0000u | number);
}
constexpr HRESULT CTL_E_OVERFLOW = AutomationError(6);
constexpr HRESULT CTL_E_DIVISIONBYZERO = AutomationError(11);
constexpr HRESULT CTL_E_TYPEMISMATCH = AutomationError(13);
constexpr HRESULT CTL_E_OBJECTNOTSET = AutomationError(91);  // object variable not set
constexpr HRESULT CTL_E_OBJECTREQUIRED = AutomationError(424);
constexpr HRESULT CTL_E_MEMBERNOTSUPPORTED = AutomationError(438);
constexpr HRESULT CTL_E_INVALIDPROCEDURECALL = AutomationError(5);
constexpr HRESULT CTL_E_SUBSCRIPTOUTOFRANGE = AutomationError(9);
constexpr HRESULT CTL_E_FILENOTFOUND = AutomationError(53);
constexpr HRESULT CTL_E_INVALIDPICTURE = AutomationError(481);

}  // namespace com
