#pragma once
// How a C++ type travels through a late-bound call: its automation type, how an argument of
// the declared type becomes the C++ value, and how a C++ result becomes a variant. A member
// list (members.h) derives each parameter's and each result's type information from these.
//
//   bool -> Boolean        std::int16_t -> Integer   std::int32_t -> Long
//   std::uint32_t -> Long (the same 32 bits, for colours)
//   float -> Single        double -> Double          std::string -> String
//   Variant -> Variant     ComPtr<T> -> Object (IDispatch) or Unknown
//
// A parameter `std::optional<T>` is optional (left out: empty); `T&` is by reference (the
// member's writes reach the caller's variant); `Variant&` is the caller's own variant; `T*`
// of an interface is an object argument, checked for that interface.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "com/core/typeinfo.h"
#include "com/core/variant.h"

namespace com {

template <class T>
struct Automation;  // specialised for each type that can travel

template <>
struct Automation<bool> {
    static constexpr VarType vt = VT_BOOL;
    static bool Read(const Variant& v) { return v.ToBool() != VARIANT_FALSE; }
    static Variant Write(bool b) { return Variant::Bool(b); }
};

template <>
struct Automation<std::int16_t> {
    static constexpr VarType vt = VT_I2;
    static std::int16_t Read(const Variant& v) { return v.ToI2(); }
    static Variant Write(std::int16_t n) { return Variant(n); }
};

template <>
struct Automation<std::int32_t> {
    static constexpr VarType vt = VT_I4;
    static std::int32_t Read(const Variant& v) { return v.ToI4(); }
    static Variant Write(std::int32_t n) { return Variant(n); }
};

template <>
struct Automation<std::uint32_t> {
    static constexpr VarType vt = VT_I4;
    static std::uint32_t Read(const Variant& v) { return static_cast<std::uint32_t>(v.ToI4()); }
    static Variant Write(std::uint32_t n) { return Variant(static_cast<std::int32_t>(n)); }
};

template <>
struct Automation<float> {
    static constexpr VarType vt = VT_R4;
    static float Read(const Variant& v) { return v.ToR4(); }
    static Variant Write(float x) { return Variant(x); }
};

template <>
struct Automation<double> {
    static constexpr VarType vt = VT_R8;
    static double Read(const Variant& v) { return v.ToR8(); }
    static Variant Write(double x) { return Variant(x); }
};

template <>
struct Automation<std::string> {
    static constexpr VarType vt = VT_BSTR;
    static std::string Read(const Variant& v) { return v.ToString(); }
    static Variant Write(std::string s) { return Variant(std::move(s)); }
};

template <>
struct Automation<Variant> {
    static constexpr VarType vt = VT_VARIANT;
    static Variant Read(const Variant& v) { return v.Deref(); }
    static Variant Write(Variant v) { return v; }
};

// An object of interface T: Nothing is an empty pointer; an object without T, or a value
// that is no object, is a type mismatch.
template <class T>
struct Automation<ComPtr<T>> {
    static constexpr VarType vt = std::derived_from<T, IDispatch> ? VT_DISPATCH : VT_UNKNOWN;
    static ComPtr<T> Read(const Variant& v) {
        const Variant& d = v.Deref();
        if (!d.IsObject()) Raise(DISP_E_TYPEMISMATCH);
        if constexpr (std::is_same_v<T, IDispatch>) {
            return d.AsDispatch();
        } else {
            ComPtr<IUnknown> object = d.AsUnknown();
            if (!object) return {};
            ComPtr<T> p = object.template As<T>();
            if (!p) Raise(DISP_E_TYPEMISMATCH);
            return p;
        }
    }
    static Variant Write(const ComPtr<T>& p) {
        if constexpr (std::derived_from<T, IDispatch>)
            return Variant(ComPtr<IDispatch>(p));
        else
            return Variant(ComPtr<IUnknown>(static_cast<IUnknown*>(p.get())));
    }
};

// One parameter of C++ type P: its type information, the value held for the call (`Take`
// from the checked argument, which may be a left-out optional one), what the member receives
// (`Pass`) and what reaches the caller's variant afterwards (`Back`, for by-reference ones).
// A left-out optional argument reaches a plain parameter as its zero value.
template <class P>
struct Param {
    using T = std::remove_cvref_t<P>;
    using Held = T;
    static constexpr VarType vt = Automation<T>::vt;
    static constexpr bool byRef = false;
    static constexpr bool optional = false;
    static Held Take(Variant& v) { return v.IsMissing() ? T{} : Automation<T>::Read(v); }
    static Held& Pass(Held& h) { return h; }
    static void Back(Held&, Variant&) {}
};

template <class T>
struct Param<std::optional<T>> {
    using Held = std::optional<T>;
    static constexpr VarType vt = Automation<T>::vt;
    static constexpr bool byRef = false;
    static constexpr bool optional = true;
    static Held Take(Variant& v) {
        if (v.IsMissing()) return std::nullopt;
        return Automation<T>::Read(v);
    }
    static Held& Pass(Held& h) { return h; }
    static void Back(Held&, Variant&) {}
};

template <class T>
requires(!std::is_const_v<T>) struct Param<T&> {
    using Held = T;
    static constexpr VarType vt = Automation<T>::vt;
    static constexpr bool byRef = true;
    static constexpr bool optional = false;
    static Held Take(Variant& v) { return v.IsMissing() ? T{} : Automation<T>::Read(v); }
    static Held& Pass(Held& h) { return h; }
    static void Back(Held& h, Variant& v) { v = Automation<T>::Write(h); }
};

template <>
struct Param<Variant&> {
    using Held = Variant*;
    static constexpr VarType vt = VT_VARIANT;
    static constexpr bool byRef = true;
    static constexpr bool optional = false;
    static Held Take(Variant& v) { return &v; }
    static Variant& Pass(Held h) { return *h; }
    static void Back(Held, Variant&) {}
};

template <class T>
requires std::derived_from<T, IUnknown>
struct Param<T*> {
    using Held = ComPtr<T>;
    static constexpr VarType vt = Automation<Held>::vt;
    static constexpr bool byRef = false;
    static constexpr bool optional = false;
    static Held Take(Variant& v) { return v.IsMissing() ? Held{} : Automation<Held>::Read(v); }
    static T* Pass(const Held& h) { return h.get(); }
    static void Back(const Held&, Variant&) {}
};

template <class P>
ParamInfo ParamInfoOf(std::string name) {
    return ParamInfo{std::move(name), Param<P>::vt, Param<P>::byRef, Param<P>::optional};
}

// The automation type of a result of C++ type R (VT_EMPTY for none).
template <class R>
constexpr VarType ResultType() {
    if constexpr (std::is_void_v<R>)
        return VT_EMPTY;
    else
        return Automation<std::remove_cvref_t<R>>::vt;
}

}  // namespace com
