/*
 * Makes late-bound calls on objects held in variants and raises an error when one fails. Get, Put
 * and Call go through InvokeNamed, which checks the object with Require, looks up the name and
 * invokes the id found. GetById and Item start from an id, and Enumerate uses GetById to fetch a
 * collection's enumerator. MakeEnumerator builds such an enumerator over a list.
 */
#include "com/core/dispatch.h"

#include "com/core/error.h"

namespace com {

namespace {

// What a late-bound client reports for a failing call on an object.
[[noreturn]] void RaiseFromCall(HRESULT hr, const ExcepInfo& excep) {
    // Binding failures become the client's numbered errors and lose the object's description;
    // other statuses keep their number. Raise does not return, so no case runs into the next.
    switch (hr) {
        case DISP_E_UNKNOWNNAME:
        case DISP_E_MEMBERNOTFOUND: Raise(CTL_E_MEMBERNOTSUPPORTED);
        case DISP_E_TYPEMISMATCH: Raise(CTL_E_TYPEMISMATCH);
        case DISP_E_OVERFLOW: Raise(CTL_E_OVERFLOW);
        case DISP_E_BADPARAMCOUNT:
        case DISP_E_PARAMNOTOPTIONAL: Raise(CTL_E_INVALIDPROCEDURECALL);
        default:
            if (!excep.description.empty()) Raise(hr, excep.description);
            Raise(hr);
    }
}

Variant InvokeNamed(const Variant& object, std::string_view name, std::uint16_t flags,
                    std::vector<Variant>& args) {
    const ComPtr<IDispatch> d = late::Require(object);
    DISPID id = DISPID_UNKNOWN;
    // Whatever status the lookup fails with, the client sees the member as not supported.
    if (Failed(d->GetIDsOfNames(name, &id))) Raise(CTL_E_MEMBERNOTSUPPORTED);
    Variant result;
    ExcepInfo excep;
    const HRESULT hr = d->Invoke(id, flags, args, &result, &excep);
    if (Failed(hr)) RaiseFromCall(hr, excep);
    return result;
}

class Enumerator final : public Object<IEnumVARIANT> {
public:
    explicit Enumerator(std::vector<Variant> items) : items_(std::move(items)) {}
    HRESULT Next(std::uint32_t count, Variant* out, std::uint32_t* fetched) override {
        if (fetched) *fetched = 0;
        // A null array is accepted only for a count of zero; the fetched count is already zeroed
        // by then.
        if (!out && count > 0) return E_POINTER;
        std::uint32_t n = 0;
        while (n < count && next_ < items_.size()) out[n++] = items_[next_++];
        if (fetched) *fetched = n;
        // With one item left, a request for two stores one, reports one fetched and returns
        // S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(std::uint32_t count) override {
        const std::size_t left = items_.size() - next_;
        // The cursor stops at the end: with two items left, Skip(5) moves by two and returns
        // S_FALSE.
        next_ += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }

private:
    std::vector<Variant> items_;
    // Stays between zero and the list's size, so the subtraction in Skip cannot wrap.
    std::size_t next_ = 0;
};

}  // namespace

ComPtr<IEnumVARIANT> MakeEnumerator(std::vector<Variant> items) {
    return ComPtr<IEnumVARIANT>(Make<Enumerator>(std::move(items)));
}

namespace late {

ComPtr<IDispatch> Require(const Variant& object) {
    const Variant& d = object.Deref();
    if (!d.IsObject()) Raise(CTL_E_OBJECTREQUIRED);
    // Tested before asking for IDispatch, so that an empty reference and an object without late
    // binding raise different errors.
    if (!d.AsUnknown()) Raise(CTL_E_OBJECTNOTSET);
    ComPtr<IDispatch> disp = d.AsDispatch();
    if (!disp) Raise(CTL_E_MEMBERNOTSUPPORTED);
    return disp;
}

Variant Get(const Variant& object, std::string_view name, std::vector<Variant> args) {
    // A read with arguments looks the same as a method call to the client, so both flags are sent
    // and the object decides.
    return InvokeNamed(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args);
}

void Put(const Variant& object, std::string_view name, Variant value) {
    std::vector<Variant> args{std::move(value)};
    // Objects are also assigned with a plain property put, never by DISPATCH_PROPERTYPUTREF.
    InvokeNamed(object, name, DISPATCH_PROPERTYPUT, args);
}

Variant Call(const Variant& object, std::string_view name, std::vector<Variant> args) {
    return InvokeNamed(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
}

Variant GetById(const Variant& object, DISPID id, std::vector<Variant> args) {
    const ComPtr<IDispatch> d = Require(object);
    Variant result;
    ExcepInfo excep;
    const HRESULT hr = d->Invoke(id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, &result, &excep);
    // With no name lookup, a missing member shows up only here, as Invoke's status.
    if (Failed(hr)) RaiseFromCall(hr, excep);
    return result;
}

Variant Item(const Variant& object, Variant index) {
    return GetById(object, DISPID_VALUE, {std::move(index)});
}

ComPtr<IEnumVARIANT> Enumerate(const Variant& collection) {
    Variant e = GetById(collection, DISPID_NEWENUM);
    ComPtr<IUnknown> u = e.AsUnknown();
    ComPtr<IEnumVARIANT> en = u.As<IEnumVARIANT>();
    if (!en) Raise(CTL_E_MEMBERNOTSUPPORTED);
    return en;
}

}  // namespace late
}  // namespace com
