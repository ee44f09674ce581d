#pragma once
// The base of every hosting object reachable late-bound: IDispatch over a static member
// table (Self::Table()), QueryInterface for IDispatch and for the class's own identifier
// (Self::iid, answered with a Self pointer, for telling one kind of object from another),
// and a counted reference to itself while a member runs.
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

// Member descriptions for the type information of hosting objects.
namespace members {
inline com::MemberInfo Get(std::string name, com::DISPID id, com::VarType type) {
    return com::MemberInfo{std::move(name), id, com::MemberKind::PropertyGet, {}, type};
}
inline com::MemberInfo Put(std::string name, com::DISPID id, com::VarType type) {
    return com::MemberInfo{std::move(name), id, com::MemberKind::PropertyPut,
                           {com::ParamInfo{"value", type, false, false}}, com::VT_EMPTY};
}
inline com::MemberInfo Method(std::string name, com::DISPID id,
                              std::vector<com::ParamInfo> params, com::VarType result) {
    return com::MemberInfo{std::move(name), id, com::MemberKind::Method, std::move(params),
                           result};
}
inline com::ParamInfo In(std::string name, com::VarType type, bool optional = false) {
    return com::ParamInfo{std::move(name), type, false, optional};
}
// A read-write property: its get and its put.
inline void Property(std::vector<com::MemberInfo>& list, std::string name, com::DISPID id,
                     com::VarType type) {
    list.push_back(Get(name, id, type));
    list.push_back(Put(std::move(name), id, type));
}
}  // namespace members

}  // namespace hosting
