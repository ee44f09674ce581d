#pragma once
// The base of every hosting object reachable late-bound: IDispatch over a static member
// table (Self::Table(), one line per member), QueryInterface for IDispatch and for the
// class's own identifier (Self::iid, answered with a Self pointer, for telling one kind of
// object from another), and a counted reference to itself while a member runs.
#include <string>
#include <vector>

#include "com/core/dispatch_server.h"
#include "com/core/unknown.h"

namespace hosting {

template <class Self, class Interface = com::IDispatch>
class DispatchObject : public com::Object<Interface> {
public:
    com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID* id) override {
        return Self::Table().GetIDsOfNames(name, id);
    }
    com::HRESULT Invoke(com::DISPID id, std::uint16_t flags, std::span<com::Variant> args,
                        com::Variant* result, com::ExcepInfo* excep) override {
        com::ComPtr<Self> keep(static_cast<Self*>(this));
        return Self::Table().Invoke(*static_cast<Self*>(this), id, flags, args, result, excep);
    }
    const com::InterfaceInfo* GetTypeInfo() override { return &Self::Table().info(); }

protected:
    void* QueryExtra(const com::IID& id) override {
        if (id == com::IDispatch::iid) return static_cast<com::IDispatch*>(this);
        if (id == Self::iid) return static_cast<Self*>(this);
        return nullptr;
    }
};

// The object in a variant as a hosting object of class T, or empty when it holds another
// kind of object or none.
template <class T>
com::ComPtr<T> ObjectAs(const com::Variant& v) {
    if (!v.IsObject()) return {};
    return v.AsUnknown().template As<T>();
}

// The same object as an IDispatch variant.
template <class T>
com::Variant AsVariant(const com::ComPtr<T>& object) {
    return com::Variant(com::ComPtr<com::IDispatch>(object));
}

}  // namespace hosting
