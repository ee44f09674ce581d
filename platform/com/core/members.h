#pragma once
// A class's late-bound members, each written once: its name, dispatch id, kind and the C++
// function that runs it. Parameter and result types (and which parameters are optional or
// by reference) come from the function's signature through member_types.h:
//
//   Property<&Label::Caption, &Label::SetCaption>("Caption", 0),   // a get and a put
//   Get<&Label::Name>("Name", 7),
//   Method<&PictureBox::Cls>("Cls", 22),
//   Method<&Sample::Sum>("Sum", 1, {"a", "b"}),                  // parameter names
//
// The function is a member function of the class or a function (a lambda without captures)
// taking the object first. A property's type is its get's result; the put receives it.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "com/core/member_types.h"

namespace com {

// The arguments of one call after checking: by-value ones converted to their declared types,
// by-reference ones the caller's own variants, left-out optional ones Variant::Missing().
class DispArgs {
public:
    std::size_t size() const { return args_.size(); }
    bool Missing(std::size_t i) const { return i >= args_.size() || args_[i]->IsMissing(); }
    Variant& operator[](std::size_t i) { return *args_.at(i); }

private:
    friend HRESULT InvokeMember(const MemberInfo*, std::span<Variant>, Variant*, ExcepInfo*, void*,
                                HRESULT (*)(void*, DispArgs&, Variant*));
    std::vector<Variant*> args_;
    std::vector<Variant> temps_;  // converted by-value arguments
};

// Runs one member once its arguments are checked against its type information.
template <class Self>
using MemberCall = HRESULT (*)(Self& self, DispArgs& args, Variant* result);

template <class Self>
struct Member {
    MemberInfo info;
    MemberCall<Self> call;
};

// One line of a member list: a member, or a property's get and put.
template <class Self>
struct MemberLine {
    std::vector<Member<Self>> members;
};

namespace detail {

// The result and parameters (after the object) of a member's C++ function.
template <class F>
struct Signature : Signature<decltype(+std::declval<F>())> {};  // a lambda
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
    using Result = R;
    using Params = std::tuple<A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (*)(C&, A...)> {
    using Result = R;
    using Params = std::tuple<A...>;
};

template <auto F, class Self, class... A>
decltype(auto) Apply(Self& self, A&&... args) {
    if constexpr (std::is_member_function_pointer_v<decltype(F)>)
        return (self.*F)(std::forward<A>(args)...);
    else
        return F(self, std::forward<A>(args)...);
}

// Converts the checked arguments, runs F, stores its result and writes by-reference
// parameters back.
template <auto F, class Self, class... P, std::size_t... I>
HRESULT CallWith(Self& self, DispArgs& args, Variant* result, std::tuple<P...>*,
                 std::index_sequence<I...>) {
    (void)args;
    std::tuple<typename Param<P>::Held...> held{Param<P>::Take(args[I])...};
    using R = decltype(Apply<F>(self, Param<P>::Pass(std::get<I>(held))...));
    if constexpr (std::is_void_v<R>) {
        Apply<F>(self, Param<P>::Pass(std::get<I>(held))...);
    } else {
        *result = Automation<std::remove_cvref_t<R>>::Write(
            Apply<F>(self, Param<P>::Pass(std::get<I>(held))...));
    }
    (Param<P>::Back(std::get<I>(held), args[I]), ...);
    return S_OK;
}

template <auto F, class Self>
HRESULT Call(Self& self, DispArgs& args, Variant* result) {
    using Params = typename Signature<decltype(F)>::Params;
    return CallWith<F>(self, args, result, static_cast<Params*>(nullptr),
                       std::make_index_sequence<std::tuple_size_v<Params>>{});
}

template <class Params, std::size_t... I>
std::vector<ParamInfo> ParamInfos(const std::array<std::string_view, sizeof...(I)>& names,
                                  std::index_sequence<I...>) {
    return {ParamInfoOf<std::tuple_element_t<I, Params>>(std::string(names[I]))...};
}

template <class F>
constexpr std::size_t kArity = std::tuple_size_v<typename Signature<F>::Params>;

// A property's put: receives a value of the get's type.
template <auto Put, class Value>
struct PutOf {
    template <class Self>
    static HRESULT Call(Self& self, DispArgs& args, Variant*) {
        Apply<Put>(self, Automation<Value>::Read(args[0]));
        return S_OK;
    }
};

}  // namespace detail

// A method; `params` names its parameters in order.
template <auto F, std::size_t N = 0>
struct MethodLine {
    static_assert(N == detail::kArity<decltype(F)>, "name every parameter of the method");
    std::string_view name;
    DISPID id;
    std::array<std::string_view, N> params;

    template <class Self>
    operator MemberLine<Self>() const {
        using S = detail::Signature<decltype(F)>;
        MemberInfo info{
            std::string(name), id, MemberKind::Method,
            detail::ParamInfos<typename S::Params>(params, std::make_index_sequence<N>{}),
            ResultType<typename S::Result>()};
        return {{{std::move(info), &detail::Call<F, Self>}}};
    }
};

template <auto F>
MethodLine<F, 0> Method(std::string_view name, DISPID id) {
    return {name, id, {}};
}
template <auto F, std::size_t N>
MethodLine<F, N> Method(std::string_view name, DISPID id, const char* const (&params)[N]) {
    MethodLine<F, N> line{name, id, {}};
    for (std::size_t i = 0; i < N; ++i) line.params[i] = params[i];
    return line;
}

// A read-only property.
template <auto F>
struct GetLine {
    static_assert(detail::kArity<decltype(F)> == 0, "a get takes no arguments");
    std::string_view name;
    DISPID id;

    template <class Self>
    operator MemberLine<Self>() const {
        using R = typename detail::Signature<decltype(F)>::Result;
        return {{{MemberInfo{std::string(name), id, MemberKind::PropertyGet, {}, ResultType<R>()},
                  &detail::Call<F, Self>}}};
    }
};
template <auto F>
GetLine<F> Get(std::string_view name, DISPID id) {
    return {name, id};
}

// A read-write property: its get and its put, the put's parameter named `param`.
template <auto G, auto P>
struct PropertyLine {
    static_assert(detail::kArity<decltype(G)> == 0, "a get takes no arguments");
    static_assert(detail::kArity<decltype(P)> == 1, "a put takes the value");
    std::string_view name;
    DISPID id;
    std::string_view param;

    template <class Self>
    operator MemberLine<Self>() const {
        using Value = std::remove_cvref_t<typename detail::Signature<decltype(G)>::Result>;
        constexpr VarType vt = Automation<Value>::vt;
        return {{{MemberInfo{std::string(name), id, MemberKind::PropertyGet, {}, vt},
                  &detail::Call<G, Self>},
                 {MemberInfo{std::string(name),
                             id,
                             MemberKind::PropertyPut,
                             {ParamInfo{std::string(param), vt, false, false}},
                             VT_EMPTY},
                  &detail::PutOf<P, Value>::template Call<Self>}}};
    }
};
template <auto G, auto P>
PropertyLine<G, P> Property(std::string_view name, DISPID id, std::string_view param = "value") {
    return {name, id, param};
}

}  // namespace com
