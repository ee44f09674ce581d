#pragma once
// Member lists of dual interfaces. A dual interface has early-bound functions (a status, the
// result as a last out-parameter) besides IDispatch, so its list is a macro that each user
// expands: one line per member naming its parameters as (type, name) pairs by the tags below.
//
//   parameters  any automation type: BOOL, I2, I4, R4, R8, BSTR, VARIANT, DISPATCH, UNKNOWN;
//               OPT_ and a type (optional: the zero value, an empty string, Nothing when left
//               out); REF_BSTR, REF_VARIANT, REF_DISPATCH (by reference)
//   results     VOID or any automation type
//
// A line takes up to 342 parameters (COM_MAP's rescans); past that the expansion stops short
// and the compiler names what is left: "'COM_MAP_AGAIN' has not been declared" (gcc), "unknown
// type name 'COM_MAP_AGAIN'" (clang). A tag names the early-bound C++ type (COM_CPP_tag) and
// the type information (COM_PARAM_tag(name)) of a parameter; a result tag the automation type
// (COM_VT_tag) and the C++ type of the out-parameter (COM_RESULT_tag). A list may add tags of
// its own by defining those macros (control/companion/event_monitor.h does).
//
// EarlyBound<&Class::Function, hasResult>(info) is the table line that runs such a function.
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "com/core/members.h"

// Each automation type: the variant type, the C++ type a parameter of it is received as, and
// the C++ type its result is written to.
#define COM_VT_BOOL com::VT_BOOL
#define COM_VT_I2 com::VT_I2
#define COM_VT_I4 com::VT_I4
#define COM_VT_R4 com::VT_R4
#define COM_VT_R8 com::VT_R8
#define COM_VT_BSTR com::VT_BSTR
#define COM_VT_VARIANT com::VT_VARIANT
#define COM_VT_DISPATCH com::VT_DISPATCH
#define COM_VT_UNKNOWN com::VT_UNKNOWN
#define COM_VT_VOID com::VT_EMPTY

#define COM_CPP_BOOL com::VARIANT_BOOL
#define COM_CPP_I2 std::int16_t
#define COM_CPP_I4 std::int32_t
#define COM_CPP_R4 float
#define COM_CPP_R8 double
#define COM_CPP_BSTR const std::string&
#define COM_CPP_VARIANT const com::Variant&
#define COM_CPP_DISPATCH com::IDispatch*
#define COM_CPP_UNKNOWN com::IUnknown*

#define COM_RESULT_BOOL com::VARIANT_BOOL
#define COM_RESULT_I2 std::int16_t
#define COM_RESULT_I4 std::int32_t
#define COM_RESULT_R4 float
#define COM_RESULT_R8 double
#define COM_RESULT_BSTR std::string
#define COM_RESULT_VARIANT com::Variant
#define COM_RESULT_DISPATCH com::ComPtr<com::IDispatch>
#define COM_RESULT_UNKNOWN com::ComPtr<com::IUnknown>

#define COM_PARAM_OF(name, tag, byRef, optional) \
    com::ParamInfo { name, COM_VT_##tag, byRef, optional }
#define COM_PARAM_BOOL(name) COM_PARAM_OF(name, BOOL, false, false)
#define COM_PARAM_I2(name) COM_PARAM_OF(name, I2, false, false)
#define COM_PARAM_I4(name) COM_PARAM_OF(name, I4, false, false)
#define COM_PARAM_R4(name) COM_PARAM_OF(name, R4, false, false)
#define COM_PARAM_R8(name) COM_PARAM_OF(name, R8, false, false)
#define COM_PARAM_BSTR(name) COM_PARAM_OF(name, BSTR, false, false)
#define COM_PARAM_VARIANT(name) COM_PARAM_OF(name, VARIANT, false, false)
#define COM_PARAM_DISPATCH(name) COM_PARAM_OF(name, DISPATCH, false, false)
#define COM_PARAM_UNKNOWN(name) COM_PARAM_OF(name, UNKNOWN, false, false)

// Optional parameters: received as the type itself, its zero value when left out.
#define COM_CPP_OPT_BOOL COM_CPP_BOOL
#define COM_CPP_OPT_I2 COM_CPP_I2
#define COM_CPP_OPT_I4 COM_CPP_I4
#define COM_CPP_OPT_R4 COM_CPP_R4
#define COM_CPP_OPT_R8 COM_CPP_R8
#define COM_CPP_OPT_BSTR COM_CPP_BSTR
#define COM_CPP_OPT_VARIANT COM_CPP_VARIANT
#define COM_CPP_OPT_DISPATCH COM_CPP_DISPATCH
#define COM_CPP_OPT_UNKNOWN COM_CPP_UNKNOWN
#define COM_PARAM_OPT_BOOL(name) COM_PARAM_OF(name, BOOL, false, true)
#define COM_PARAM_OPT_I2(name) COM_PARAM_OF(name, I2, false, true)
#define COM_PARAM_OPT_I4(name) COM_PARAM_OF(name, I4, false, true)
#define COM_PARAM_OPT_R4(name) COM_PARAM_OF(name, R4, false, true)
#define COM_PARAM_OPT_R8(name) COM_PARAM_OF(name, R8, false, true)
#define COM_PARAM_OPT_BSTR(name) COM_PARAM_OF(name, BSTR, false, true)
#define COM_PARAM_OPT_VARIANT(name) COM_PARAM_OF(name, VARIANT, false, true)
#define COM_PARAM_OPT_DISPATCH(name) COM_PARAM_OF(name, DISPATCH, false, true)
#define COM_PARAM_OPT_UNKNOWN(name) COM_PARAM_OF(name, UNKNOWN, false, true)

// By-reference parameters: the caller's own variant, or the value read from it.
#define COM_CPP_REF_BSTR const std::string&
#define COM_CPP_REF_VARIANT com::Variant&
#define COM_CPP_REF_DISPATCH com::IDispatch*
#define COM_PARAM_REF_BSTR(name) COM_PARAM_OF(name, BSTR, true, false)
#define COM_PARAM_REF_VARIANT(name) COM_PARAM_OF(name, VARIANT, true, false)
#define COM_PARAM_REF_DISPATCH(name) COM_PARAM_OF(name, DISPATCH, true, false)

// COM_IF_VOID(tag)(a, b) is a for the result VOID and b for any other.
#define COM_IF_VOID(tag) COM_IF_VOID_PICK(COM_VOID_PROBE_##tag, COM_IF_VOID_NO, ~)
#define COM_VOID_PROBE_VOID ~, COM_IF_VOID_YES
#define COM_IF_VOID_PICK(...) COM_IF_VOID_SECOND(__VA_ARGS__)
#define COM_IF_VOID_SECOND(first, second, ...) second
#define COM_IF_VOID_YES(a, ...) a
#define COM_IF_VOID_NO(a, ...) __VA_ARGS__

#define COM_HAS_RESULT(tag) COM_IF_VOID(tag)(false, true)
// The out-parameter of a result, after the parameters given as the arguments.
#define COM_OUT(tag, ...) \
    COM_IF_VOID(tag)(COM_OUT_NONE, COM_OUT_ONE)(tag __VA_OPT__(, ) __VA_ARGS__)
#define COM_OUT_NONE(...)
#define COM_OUT_ONE(tag, ...) __VA_OPT__(, ) COM_RESULT_##tag* result

// COM_MAP(m, (a, b), (c, d), ...) is m(a, b), m(c, d), ...: each step leaves the next one for
// the following rescan; COM_MAP_RESCAN nests four levels of four rescans: 342 steps.
#define COM_MAP(m, ...) __VA_OPT__(COM_MAP_RESCAN(COM_MAP_STEP(m, __VA_ARGS__)))
#define COM_MAP_STEP(m, a, ...) m a __VA_OPT__(, COM_MAP_AGAIN COM_MAP_PARENS(m, __VA_ARGS__))
#define COM_MAP_PARENS ()
#define COM_MAP_AGAIN() COM_MAP_STEP
#define COM_MAP_RESCAN(...) \
    COM_MAP_RESCAN4(COM_MAP_RESCAN4(COM_MAP_RESCAN4(COM_MAP_RESCAN4(__VA_ARGS__))))
#define COM_MAP_RESCAN4(...) \
    COM_MAP_RESCAN3(COM_MAP_RESCAN3(COM_MAP_RESCAN3(COM_MAP_RESCAN3(__VA_ARGS__))))
#define COM_MAP_RESCAN3(...) \
    COM_MAP_RESCAN2(COM_MAP_RESCAN2(COM_MAP_RESCAN2(COM_MAP_RESCAN2(__VA_ARGS__))))
#define COM_MAP_RESCAN2(...) \
    COM_MAP_RESCAN1(COM_MAP_RESCAN1(COM_MAP_RESCAN1(COM_MAP_RESCAN1(__VA_ARGS__))))
#define COM_MAP_RESCAN1(...) __VA_ARGS__

namespace com {

namespace detail {

template <auto F, bool HasResult, class Self, class Params, std::size_t... I>
HRESULT CallEarlyBoundWith(Self& self, DispArgs& args, Variant* result, Params*,
                           std::index_sequence<I...>) {
    (void)args;
    std::tuple<typename Param<std::tuple_element_t<I, Params>>::Held...> held{
        Param<std::tuple_element_t<I, Params>>::Take(args[I])...};
    if constexpr (HasResult) {
        using Out = std::remove_pointer_t<std::tuple_element_t<sizeof...(I), Params>>;
        Out out{};
        const HRESULT hr = Apply<F>(
            self, Param<std::tuple_element_t<I, Params>>::Pass(std::get<I>(held))..., &out);
        if (Succeeded(hr)) *result = Automation<Out>::Write(std::move(out));
        return hr;
    } else {
        return Apply<F>(self, Param<std::tuple_element_t<I, Params>>::Pass(std::get<I>(held))...);
    }
}

template <auto F, bool HasResult, class Self>
HRESULT CallEarlyBound(Self& self, DispArgs& args, Variant* result) {
    using Params = typename Signature<decltype(F)>::Params;
    constexpr std::size_t inputs = std::tuple_size_v<Params> - (HasResult ? 1 : 0);
    return CallEarlyBoundWith<F, HasResult>(self, args, result, static_cast<Params*>(nullptr),
                                            std::make_index_sequence<inputs>{});
}

}  // namespace detail

template <auto F, bool HasResult>
struct EarlyBoundLine {
    MemberInfo info;

    template <class Self>
    operator MemberLine<Self>() const {
        return {{{info, &detail::CallEarlyBound<F, HasResult, Self>}}};
    }
};

// A member run through its early-bound function F, with the type information its list line
// spells out.
template <auto F, bool HasResult>
EarlyBoundLine<F, HasResult> EarlyBound(MemberInfo info) {
    return {std::move(info)};
}

}  // namespace com
