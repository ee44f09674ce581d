#pragma once
// Late binding: IDispatch with dispatch by name and by dispatch id, method, property-get and
// property-put calls; enumeration of collections; the default member.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/core/error.h"
#include "com/core/typeinfo.h"
#include "com/core/unknown.h"
#include "com/core/variant.h"
#include "com/export.h"

namespace com {

using DISPID = std::int32_t;
constexpr DISPID DISPID_VALUE = 0;  // the default member
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;  // the collection's enumerator

enum InvokeFlags : std::uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
    DISPATCH_PROPERTYPUTREF = 8,
};

// What a failing call tells beyond its status.
struct ExcepInfo {
    HRESULT scode = S_OK;
    std::string source;
    std::string description;
};

struct ORVO_COM_API IDispatch : virtual IUnknown {
    static constexpr IID iid{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // Names compare without regard to case, as the automation runtime's do.
    virtual HRESULT GetIDsOfNames(std::string_view name, DISPID* id) = 0;
    // Arguments in their natural order, the first argument first. A by-reference argument is
    // a Variant::ByRef. A failure returns its own status (not a generic exception status)
    // and describes itself in `excep` when one is given.
    virtual HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args,
                           Variant* result, ExcepInfo* excep) = 0;
    // Type information listing the interface's members in order; nullptr when there is none.
    virtual const InterfaceInfo* GetTypeInfo() { return nullptr; }
};

struct ORVO_COM_API IEnumVARIANT : virtual IUnknown {
    static constexpr IID iid{0x00020404, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // Fetches up to `count` items; S_FALSE when fewer were left.
    virtual HRESULT Next(std::uint32_t count, Variant* items, std::uint32_t* fetched) = 0;
    virtual HRESULT Skip(std::uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
};

// Calls on host objects, as a late-bound client makes them. Each throws com::Error with the
// runtime's numbered errors: an empty reference is "object variable not set" (91), a value
// that is not an object "object required" (424), a name or call the object lacks "object
// doesn't support this property or method" (438); other failures keep the object's status.
namespace late {
// The object in a variant, checked as above; the reference held keeps it alive for a call
// even when the call itself drops the variant's own reference.
ORVO_COM_API ComPtr<IDispatch> Require(const Variant& object);
ORVO_COM_API Variant Get(const Variant& object, std::string_view name,
                         std::vector<Variant> args = {});
ORVO_COM_API void Put(const Variant& object, std::string_view name, Variant value);
ORVO_COM_API Variant Call(const Variant& object, std::string_view name,
                          std::vector<Variant> args = {});
ORVO_COM_API Variant GetById(const Variant& object, DISPID id, std::vector<Variant> args = {});
// The default indexed member: object(index).
ORVO_COM_API Variant Item(const Variant& object, Variant index);
// For Each item In collection.
template <class F>
void ForEach(const Variant& collection, F&& body);
ORVO_COM_API ComPtr<IEnumVARIANT> Enumerate(const Variant& collection);
}  // namespace late

template <class F>
void late::ForEach(const Variant& collection, F&& body) {
    ComPtr<IEnumVARIANT> e = Enumerate(collection);
    for (;;) {
        Variant item;
        std::uint32_t fetched = 0;
        const HRESULT hr = e->Next(1, &item, &fetched);
        if (Failed(hr)) Raise(hr);
        if (hr != S_OK || fetched != 1) return;  // the end of the collection
        body(item);
    }
}

// An enumerator over a snapshot of items.
ORVO_COM_API ComPtr<IEnumVARIANT> MakeEnumerator(std::vector<Variant> items);

}  // namespace com
