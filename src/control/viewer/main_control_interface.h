#pragma once
// _MainControl_ID6, the viewer's dual interface: its virtual members stand in the order of
// the interface's function table, each returning a status with results as out values. The
// members are those of main_control_members.h.
#include <cstdint>
#include <string>

#include "com/core/dispatch.h"
#include "control/server/control_members.h"
#include "control/server/identity.h"
#include "control/viewer/main_control_members.h"

namespace orvo {

using com::HRESULT;
using com::VARIANT_BOOL;

struct _MainControl_ID6 : com::IDispatch {
    static constexpr com::IID iid = IID__MainControl_ID6;

    MAIN_CONTROL_ID6_MEMBERS(ORVO_DECLARE_PROPERTY, ORVO_DECLARE_METHOD,
                             ORVO_DECLARE_GUARDED_METHOD)
};

// Dispatch identifiers of _MainControl_ID6.
namespace dispid {
MAIN_CONTROL_ID6_MEMBERS(ORVO_DISPID_PROPERTY, ORVO_DISPID_METHOD, ORVO_DISPID_GUARDED_METHOD)
inline constexpr com::DISPID Click = 1;  // the event
}  // namespace dispid

}  // namespace orvo
