#pragma once
#include "com/core/guid.h"
#include "com/core/hresult.h"

namespace orvo {
// The class object of either class of the library.
com::HRESULT GetClassObject(const com::CLSID& clsid, const com::IID& iid, void** out);
}  // namespace orvo
