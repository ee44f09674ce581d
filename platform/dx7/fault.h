#pragma once
// Failing the DirectX operations: the one place that consults fault injection, and the
// helper that raises a DirectX status with a description naming the operation.
#include <string_view>

#include "com/core/error.h"
#include "dx7/status.h"

namespace dx7 {

// Raises `status` when a test has made `operation` ("DirectDraw7.CreateSurface") fail
// through backend::FailOperation. Every operation calls this before anything else.
void CheckFault(std::string_view operation, com::HRESULT status = DDERR_GENERIC);

// Raises com::Error(status, "<operation>: <why>").
[[noreturn]] void Fail(std::string_view operation, com::HRESULT status, std::string_view why);

}  // namespace dx7
