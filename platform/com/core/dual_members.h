#pragma once
// Member lists of dual interfaces. A dual interface has early-bound functions (a status, the
// result as a last out-parameter) besides IDispatch, so its list is a macro that each user
// expands: one line per member naming its parameters as (type, name) pairs by the tags below.
// A tag gives the early-bound C++ type (COM_CPP_tag) and the type information
// (COM_PARAM_tag(name)); a result tag also the automation type (COM_VT_tag), the
// out-parameter (COM_OUT_tag) and whether there is one (COM_HAS_RESULT_tag).
//
//   parameters  BOOL, OPT_BOOL (optional, False when left out), I4, R8, BSTR, REF_BSTR,
//               REF_VARIANT, REF_DISPATCH
//   results     VOID, BOOL, I2, VARIANT
//
// EarlyBound<&Class::Function, hasResult>(info) is the table line that runs such a function.
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "com/core/members.h"

#define COM_CPP_BOOL com::VARIANT_BOOL
#define COM_CPP_OPT_BOOL com::VARIANT_BOOL
#define COM_CPP_I2 std::int16_t
#define COM_CPP_I4 std::int32_t
#define COM_CPP_R8 double
#define COM_CPP_BSTR const std::string&
#define COM_CPP_REF_BSTR const std::string&
#define COM_CPP_VARIANT com::Variant
#define COM_CPP_REF_VARIANT com::Variant&
#define COM_CPP_REF_DISPATCH com::IDispatch*

#define COM_PARAM_BOOL(name) \
    com::ParamInfo { name, com::VT_BOOL, false, false }
#define COM_PARAM_OPT_BOOL(name) \
    com::ParamInfo { name, com::VT_BOOL, false, true }
#define COM_PARAM_I4(name) \
    com::ParamInfo { name, com::VT_I4, false, false }
#define COM_PARAM_R8(name) \
    com::ParamInfo { name, com::VT_R8, false, false }
#define COM_PARAM_BSTR(name) \
    com::ParamInfo { name, com::VT_BSTR, false, false }
#define COM_PARAM_REF_BSTR(name) \
    com::ParamInfo { name, com::VT_BSTR, true, false }
#define COM_PARAM_REF_VARIANT(name) \
    com::ParamInfo { name, com::VT_VARIANT, true, false }
#define COM_PARAM_REF_DISPATCH(name) \
    com::ParamInfo { name, com::VT_DISPATCH, true, false }

#define COM_VT_VOID com::VT_EMPTY
#define COM_VT_BOOL com::VT_BOOL
#define COM_VT_I2 com::VT_I2
#define COM_VT_VARIANT com::VT_VARIANT

#define COM_HAS_RESULT_VOID false
#define COM_HAS_RESULT_BOOL true
#define COM_HAS_RESULT_I2 true
#define COM_HAS_RESULT_VARIANT true

// The out-parameter of a result, after the parameters given as the arguments.
#define COM_OUT_VOID(...)
#define COM_OUT_BOOL(...) __VA_OPT__(, ) COM_CPP_BOOL* result
#define COM_OUT_I2(...) __VA_OPT__(, ) COM_CPP_I2* result
#define COM_OUT_VARIANT(...) __VA_OPT__(, ) COM_CPP_VARIANT* result

// COM_MAP(m, (a, b), (c, d)) is m(a, b), m(c, d): up to three parameters.
#define COM_MAP(m, ...)                                                             \
    COM_MAP_PICK(__VA_ARGS__ __VA_OPT__(, ) COM_MAP3, COM_MAP2, COM_MAP1, COM_MAP0) \
    (m __VA_OPT__(, ) __VA_ARGS__)
#define COM_MAP_PICK(_1, _2, _3, name, ...) name
#define COM_MAP0(m)
#define COM_MAP1(m, a) m a
#define COM_MAP2(m, a, b) m a, m b
#define COM_MAP3(m, a, b, c) m a, m b, m c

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
