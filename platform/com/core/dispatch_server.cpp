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

namespace {

// The member that a call of this kind reaches: a property put reaches only a put; a method
// call or a property get reaches a method or a get of that id.
const MemberInfo* Select(const InterfaceInfo& info, DISPID id, std::uint16_t flags) {
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
        return info.Find(id, MemberKind::PropertyPut);
    const MemberInfo* m = nullptr;
    if (flags & DISPATCH_METHOD) m = info.Find(id, MemberKind::Method);
    if (!m && (flags & DISPATCH_PROPERTYGET)) m = info.Find(id, MemberKind::PropertyGet);
    if (!m && (flags & DISPATCH_PROPERTYGET)) m = info.Find(id, MemberKind::Method);
    if (!m && (flags & DISPATCH_METHOD)) m = info.Find(id, MemberKind::PropertyGet);
    return m;
}

}  // namespace

HRESULT InvokeMember(const InterfaceInfo& info, DISPID id, std::uint16_t flags,
                     std::span<Variant> args, Variant* result, ExcepInfo* excep, void* context,
                     HRESULT (*call)(void*, const MemberInfo&, DispArgs&, Variant*)) {
    if (excep) *excep = ExcepInfo{};
    auto fail = [excep](HRESULT hr) {
        if (excep) *excep = ExcepInfo{hr, "", DescribeStatus(hr)};
        return hr;
    };
    const MemberInfo* member = Select(info, id, flags);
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
        hr = Guarded([&] { return call(context, *member, checked, &out); }, excep);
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
