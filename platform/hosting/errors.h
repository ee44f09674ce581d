#pragma once
// The hosting runtime's own numbered errors, as failure statuses (0x800A0000 + number).
#include <cstdint>
#include <string>

#include "com/core/error.h"
#include "com/core/hresult.h"

namespace hosting {

constexpr com::HRESULT CTL_E_CONTROLARRAYELEMENT = com::AutomationError(340);
constexpr com::HRESULT CTL_E_OBJECTNOTANARRAY = com::AutomationError(343);
constexpr com::HRESULT CTL_E_OBJECTALREADYLOADED = com::AutomationError(360);
constexpr com::HRESULT CTL_E_INVALIDPROPERTYVALUE = com::AutomationError(380);

// "Invalid property value" (380).
[[noreturn]] void RaiseInvalidPropertyValue();
// "Control array element 'N' doesn't exist" (340).
[[noreturn]] void RaiseNoSuchElement(std::int32_t index);

}  // namespace hosting
