#pragma once
// The server side of late binding: a member table built from an interface's type
// information. Invoke finds the member by dispatch id and call kind, checks the argument
// count, converts by-value arguments to the declared types, passes by-reference ones through,
// and turns a thrown com::Error into the failure status the caller sees.
#include <initializer_list>
#include <span>
#include <vector>

#include "com/core/dispatch.h"
#include "com/core/error.h"

namespace com {

// The arguments of one call after checking: by-value ones converted to their declared types,
// by-reference ones the caller's own variants.
class DispArgs {
public:
    std::size_t size() const { return args_.size(); }
    bool Missing(std::size_t i) const { return i >= args_.size() || args_[i]->IsMissing(); }
    Variant& operator[](std::size_t i) { return *args_.at(i); }

    std::int16_t I2(std::size_t i) const { return args_.at(i)->AsI2(); }
    std::int32_t I4(std::size_t i) const { return args_.at(i)->AsI4(); }
    float R4(std::size_t i) const { return args_.at(i)->AsR4(); }
    double R8(std::size_t i) const { return args_.at(i)->AsR8(); }
    VARIANT_BOOL Bool(std::size_t i) const { return args_.at(i)->AsBool(); }
    const std::string& Str(std::size_t i) const { return args_.at(i)->AsString(); }
    // An optional boolean: its value, or `fallback` when it was left out.
    VARIANT_BOOL OptionalBool(std::size_t i, VARIANT_BOOL fallback) const {
        return Missing(i) ? fallback : Bool(i);
    }

private:
    friend HRESULT InvokeMember(const InterfaceInfo&, DISPID, std::uint16_t, std::span<Variant>,
                                Variant*, ExcepInfo*, void*,
                                HRESULT (*)(void*, const MemberInfo&, DispArgs&, Variant*));
    std::vector<Variant*> args_;
    std::vector<Variant> temps_;  // converted by-value arguments
};

// Invokes a member of `info`; `call` runs the member once its arguments are checked.
HRESULT InvokeMember(const InterfaceInfo& info, DISPID id, std::uint16_t flags,
                     std::span<Variant> args, Variant* result, ExcepInfo* excep, void* context,
                     HRESULT (*call)(void* context, const MemberInfo& member, DispArgs& args,
                                     Variant* result));

HRESULT GetIDOfName(const InterfaceInfo& info, std::string_view name, DISPID* id);

// Runs `body`, turning a thrown com::Error (or an allocation failure) into a status.
template <class F>
HRESULT Guarded(F&& body, ExcepInfo* excep = nullptr) {
    try {
        return body();
    } catch (const Error& e) {
        if (excep) *excep = ExcepInfo{e.hr(), "", e.description()};
        return e.hr();
    } catch (const std::bad_alloc&) {
        if (excep) *excep = ExcepInfo{E_OUTOFMEMORY, "", DescribeStatus(E_OUTOFMEMORY)};
        return E_OUTOFMEMORY;
    }
}

// A static member table of class Self: one handler per (dispatch id, kind).
template <class Self>
class DispatchTable {
public:
    using Handler = HRESULT (*)(Self& self, DispArgs& args, Variant* result);
    struct Binding {
        DISPID id;
        MemberKind kind;
        Handler handler;
    };

    DispatchTable(const InterfaceInfo& info, std::initializer_list<Binding> bindings)
        : info_(info), bindings_(bindings) {}

    const InterfaceInfo& info() const { return info_; }

    HRESULT GetIDsOfNames(std::string_view name, DISPID* id) const {
        return GetIDOfName(info_, name, id);
    }

    HRESULT Invoke(Self& self, DISPID id, std::uint16_t flags, std::span<Variant> args,
                   Variant* result, ExcepInfo* excep) const {
        struct Ctx {
            const DispatchTable* table;
            Self* self;
        } ctx{this, &self};
        return InvokeMember(info_, id, flags, args, result, excep, &ctx,
                            [](void* c, const MemberInfo& m, DispArgs& a, Variant* r) -> HRESULT {
                                auto* x = static_cast<Ctx*>(c);
                                for (const Binding& b : x->table->bindings_)
                                    if (b.id == m.dispid && b.kind == m.kind)
                                        return b.handler(*x->self, a, r);
                                return DISP_E_MEMBERNOTFOUND;
                            });
    }

private:
    const InterfaceInfo& info_;
    std::vector<Binding> bindings_;
};

}  // namespace com
