#pragma once
// The identity of the test server library (test_server.cpp), shared with the tests.
//   OrvoTest.Counter  Value (DISPID 1) get/put I4; Add(a As Long, Optional b As Long) As Long
//                     (DISPID 2) adds to Value and returns it
//   OrvoTest.Broken   its construction fails with E_ACCESSDENIED "The broken class refuses"
#include "com/core/dispatch.h"
#include "com/core/guid.h"

namespace test_server {

inline constexpr com::GUID kLibId{
    0x7E57AB00, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr com::CLSID kCounterClsid{
    0x7E57AB00, 0x0002, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
inline constexpr com::IID kCounterIid{
    0x7E57AB00, 0x0003, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};
inline constexpr com::CLSID kBrokenClsid{
    0x7E57AB00, 0x0004, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}};
inline constexpr com::DISPID kValue = 1;
inline constexpr com::DISPID kAdd = 2;

}  // namespace test_server
