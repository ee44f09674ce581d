#include "com/core/dispatch_server.h"

namespace com {

HRESULT GetIDOfName(const InterfaceInfo& info, std::string_view name, DISPID* id) {
    if (!id) return E_POINTER;
    const MemberInfo* m = info.Find(name);
    if (!m) {
        *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    *id = m->dispid;
    return S_OK;
}

int SelectKind(unsigned presentKinds, std::uint16_t flags) {
    auto has = [presentKinds](MemberKind k) {
        return (presentKinds & (1u << static_cast<unsigned>(k))) != 0;
    };
    auto pick = [](MemberKind k) { return static_cast<int>(k); };
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
        return has(MemberKind::PropertyPut) ? pick(MemberKind::PropertyPut) : -1;
    if ((flags & DISPATCH_METHOD) && has(MemberKind::Method)) return pick(MemberKind::Method);
    if ((flags & DISPATCH_PROPERTYGET) && has(MemberKind::PropertyGet))
        return pick(MemberKind::PropertyGet);
    if ((flags & DISPATCH_PROPERTYGET) && has(MemberKind::Method)) return pick(MemberKind::Method);
    if ((flags & DISPATCH_METHOD) && has(MemberKind::PropertyGet))
        return pick(MemberKind::PropertyGet);
    return -1;
}

HRESULT InvokeMember(const MemberInfo* member, std::span<Variant> args, Variant* result,
                     ExcepInfo* excep, void* context, HRESULT (*call)(void*, DispArgs&, Variant*)) {
    if (excep) *excep = ExcepInfo{};
    auto fail = [excep](HRESULT hr) {
        if (excep) *excep = ExcepInfo{hr, "", DescribeStatus(hr)};
        return hr;
    };
    if (!member) return fail(DISP_E_MEMBERNOTFOUND);

    const auto& params = member->params;
    std::size_t required = 0;
    for (const ParamInfo& p : params)
        if (!p.optional) ++required;
    if (args.size() > params.size() || args.size() < required) return fail(DISP_E_BADPARAMCOUNT);

    DispArgs checked;
    checked.args_.reserve(params.size());
    checked.temps_.reserve(params.size());  // stable addresses for the pointers below
    for (std::size_t i = 0; i < params.size(); ++i) {
        const ParamInfo& p = params[i];
        if (i >= args.size() || args[i].IsMissing()) {
            if (!p.optional) return fail(DISP_E_PARAMNOTOPTIONAL);
            checked.temps_.push_back(Variant::Missing());
            checked.args_.push_back(&checked.temps_.back());
            continue;
        }
        Variant& arg = args[i];
        // A by-reference argument of the declared type is the caller's own variant; anything
        // else is converted into a copy, as the runtime does for a temporary.
        if (p.byRef && arg.IsByRef() &&
            (p.type == VT_VARIANT || arg.Deref().vt() == p.type)) {
            checked.args_.push_back(&arg.Deref());
            continue;
        }
        try {
            checked.temps_.push_back(arg.Deref().ChangeType(p.type));
        } catch (const Error& e) {
            return fail(e.hr());
        }
        checked.args_.push_back(&checked.temps_.back());
    }

    Variant out;
    HRESULT hr;
    try {
        hr = Guarded(
            [&] {
                const HRESULT called = call(context, checked, &out);
                // A result of another type than declared (an early-bound Boolean kept as an
                // Integer) reaches the caller as the declared type.
                if (Succeeded(called) && member->result != VT_EMPTY &&
                    member->result != VT_VARIANT && !out.IsEmpty() && out.vt() != member->result)
                    out = out.ChangeType(member->result);
                return called;
            },
            excep);
    } catch (const std::exception& e) {
        // A member's own fault (reading a left-out argument as a value, an index past the
        // arguments) fails the call instead of leaving through the caller's Invoke.
        hr = E_UNEXPECTED;
        if (excep) *excep = ExcepInfo{hr, "", DescribeStatus(hr) + ": " + e.what()};
    }
    if (Failed(hr)) {
        if (excep && excep->scode == S_OK) *excep = ExcepInfo{hr, "", TakeErrorInfo(hr)};
        return hr;
    }
    if (result) *result = std::move(out);
    return hr;
}

}  // namespace com
