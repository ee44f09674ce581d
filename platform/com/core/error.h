#pragma once
// The error that ends a procedure at its failing step: a status and a description.
// The automation boundary turns it into the failure status the host sees.
#include <stdexcept>
#include <string>

#include "com/core/hresult.h"
#include "com/export.h"

namespace com {

class ORVO_COM_API Error : public std::runtime_error {
public:
    Error(HRESULT hr, std::string description)
        : std::runtime_error(std::move(description)), hr_(hr) {}
    HRESULT hr() const noexcept { return hr_; }
    std::string description() const { return what(); }

private:
    HRESULT hr_;
};

// The standard description of a known status ("Overflow", "Type mismatch", ...), or
// "Automation error" for one without a text of its own.
ORVO_COM_API std::string DescribeStatus(HRESULT hr);

// Throws Error(hr, DescribeStatus(hr)).
[[noreturn]] ORVO_COM_API void Raise(HRESULT hr);
[[noreturn]] ORVO_COM_API void Raise(HRESULT hr, std::string description);

// The description of the last failure a member returned as a status on this thread, for
// callers that see only the status (the early-bound path); like the runtime's error object.
ORVO_COM_API void SetErrorInfo(HRESULT hr, std::string description);
// The description recorded for `hr`, or its standard text when none was recorded.
ORVO_COM_API std::string TakeErrorInfo(HRESULT hr);

}  // namespace com
