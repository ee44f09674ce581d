#pragma once
// Base of every DirectX object: one reference count, answering IUnknown and its own IID.
#include "com/core/unknown.h"

namespace dx7 {

template <class Self>
class DxObject : public com::Object<com::IUnknown> {
protected:
    void* QueryExtra(const com::IID& id) override {
        return id == Self::iid ? static_cast<Self*>(this) : nullptr;
    }
};

}  // namespace dx7
