#pragma once
// The automation object of a user control, as its child controls know it: the message loop
// holds a counted reference to it while one of the control's events runs, so that a host
// dropping the control from inside the event does not destroy it under the handler. The user
// control empties the link when it goes.
#include "com/core/unknown.h"

namespace hosting {

struct OwnerLink {
    com::IUnknown* owner = nullptr;
    com::ComPtr<com::IUnknown> Keep() const { return com::ComPtr<com::IUnknown>(owner); }
};

}  // namespace hosting
