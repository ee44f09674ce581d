#pragma once
// Failing the DirectX operations: the one place that consults fault injection, and the
// helper that raises a DirectX status with a description naming the operation.
#include <string_view>

#include "com/core/error.h"
#include "dx7/status.h"
#include "faults/fault.h"

namespace dx7 {

// Raises com::Error(status, "<operation>: <why>").
[[noreturn]] void Fail(std::string_view operation, com::HRESULT status, std::string_view why);

// Raises `status`, with a description naming the operation, when a test has made it fail.
// Every operation that can be made to fail calls this before anything else.
inline void CheckFault(faults::Fault fault, com::HRESULT status = DDERR_GENERIC) {
    if (faults::Armed(fault)) [[unlikely]]
        Fail(faults::Name(fault), status, "failed (fault injected)");
}

}  // namespace dx7
