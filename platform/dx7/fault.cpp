#include "dx7/fault.h"

#include <string>

#include "backend/backend.h"

namespace dx7 {

void CheckFault(std::string_view operation, com::HRESULT status) {
    if (backend::ShouldFail(operation)) Fail(operation, status, "failed (fault injected)");
}

void Fail(std::string_view operation, com::HRESULT status, std::string_view why) {
    std::string text(operation);
    text += ": ";
    text += why;
    com::Raise(status, std::move(text));
}

}  // namespace dx7
